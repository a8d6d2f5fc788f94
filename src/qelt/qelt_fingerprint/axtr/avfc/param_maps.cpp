/*
 * Writes maps from names to strings or integers to a stream, and reads them. One pair of templates
 * serves both value types: writeMap puts out a type name, a one-byte entry count and then the
 * entries, and readMap expects that order. StringValues and IntValues supply what differs, namely
 * the type name, the conversion of a value and the length that the reader assumes in version 1.
 * The caller must pass the version, since nothing in the map's own bytes tells how its lengths are
 * stored.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/param_maps.h"

#include <array>

#include "qelt/qelt_fingerprint/axtr/avfc/vlq.h"

using namespace avfc;

namespace {

constexpr std::int16_t kFixedLengthVersion = 1;
constexpr std::int16_t kByteLengthVersion = 2;

struct StringValues {
    using Value = std::string;
    static constexpr std::string_view kMapType = "string";
    static constexpr std::size_t kFixedLength = 32;

    // A view of the map's own string, so it must be used while the map is unchanged.
    static std::span<const std::uint8_t> encode(const Value& value) { return asBytes(value); }
    static Value decode(std::span<const std::uint8_t> field) { return Value(asText(field)); }
};

struct IntValues {
    using Value = int;
    static constexpr std::string_view kMapType = "int";
    static constexpr std::size_t kFixedLength = sizeof(std::int32_t);

    // Returned by value, since the big-endian bytes need storage of their own: 258 becomes 00 00
    // 01 02.
    static std::array<std::uint8_t, kFixedLength> encode(Value value) {
        std::array<std::uint8_t, kFixedLength> field{};
        storeBigEndian<std::int32_t>(field.data(), value);
        return field;
    }
    static Value decode(std::span<const std::uint8_t> field) {
        return ByteReader(field).read<std::int32_t>();
    }
};

std::size_t readValueLength(ByteReader& in, std::int16_t version, std::size_t fixedLength) {
    if (version == kFixedLengthVersion) {
        return fixedLength;
    }
    if (version == kByteLengthVersion) {
        return in.read<std::uint8_t>();
    }
    // The drop in the remaining size is the number of bytes that the length took. A length of 5
    // padded to two bytes gives 2 here against a vlqSize of 1, and is refused.
    const std::size_t before = in.rest().size();
    const std::uint32_t length = readVlq(in);
    // The format puts the value behind the shortest form of its length.
    if (before - in.rest().size() != vlqSize(length)) {
        throwFormatError();
    }
    return length;
}

template <typename Values>
void writeMap(const ParamMap<typename Values::Value>& map, ByteWriter& out, std::int16_t version) {
    if (map.empty()) {
        return;
    }
    out.writeShortText(Values::kMapType);
    out.write(oneByteField(map.size()));
    for (const auto& [key, value] : map) {
        const auto field = Values::encode(value);
        out.writeShortText(key);
        if (version <= kByteLengthVersion) {
            out.write(oneByteField(field.size()));
        } else {
            encodeVlq(out, field.size());
        }
        out.writeBytes(field);
    }
}

template <typename Values>
bool readMap(ParamMap<typename Values::Value>& map, ByteReader& in, std::int16_t version) {
    // Reads through a copy, so a map of another type leaves `in` where it was for the caller to
    // try the next reader. The target map then keeps its old entries.
    if (ByteReader(in).readShortText() != Values::kMapType) {
        return false;
    }
    in.readShortText();
    map.clear();
    for (auto entries = in.read<std::uint8_t>(); entries > 0; --entries) {
        const std::string_view key = in.readShortText();
        const std::size_t length = readValueLength(in, version, Values::kFixedLength);
        // For a repeated key emplace keeps the first value, though the bytes of the later one are
        // still consumed.
        map.emplace(key, Values::decode(in.take(length)));
    }
    return true;
}

}  // namespace

void writeStringParamMap(const ParamMap<std::string>& map, ByteWriter& out, std::int16_t version) {
    writeMap<StringValues>(map, out, version);
}

void writeIntParamMap(const ParamMap<int>& map, ByteWriter& out, std::int16_t version) {
    writeMap<IntValues>(map, out, version);
}

bool readStringParamMap(ParamMap<std::string>& map, ByteReader& in, std::int16_t version) {
    return readMap<StringValues>(map, in, version);
}

bool readIntParamMap(ParamMap<int>& map, ByteReader& in, std::int16_t version) {
    return readMap<IntValues>(map, in, version);
}
