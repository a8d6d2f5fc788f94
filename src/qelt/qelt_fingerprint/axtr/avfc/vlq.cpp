/*
 * Converts lengths to and from a byte form that is short for small numbers. vlqSize() is the one
 * place that checks the range for writing, and both writers go through it before they put out a
 * byte. The reader makes its own check, group by group.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/vlq.h"

#include <array>
#include <ostream>

namespace {

constexpr std::uint32_t kMaxValue = 0x7fffffff;
// 31 bits in groups of 7 need 5 bytes.
constexpr std::size_t kMaxBytes = 5;
constexpr unsigned kGroupBits = 7;
constexpr std::uint8_t kGroupMask = 0x7f;
constexpr std::uint8_t kMoreFollows = 0x80;

}  // namespace

std::size_t vlqSize(std::uint64_t value) {
    if (value > kMaxValue) {
        throw FeatureObjException("length too large for the stream");
    }
    std::size_t size = 1;
    while ((value >>= kGroupBits) != 0) {
        ++size;
    }
    return size;
}

std::size_t encodeVlq(avfc::ByteWriter& out, std::uint64_t value) {
    const std::size_t size = vlqSize(value);
    // For 300 the size is 2: this writes 300 >> 7 = 2 with the high bit set, 0x82, and the last
    // byte is 300 & 0x7f = 0x2c.
    for (std::size_t group = size - 1; group > 0; --group) {
        out.write(static_cast<std::uint8_t>(value >> (group * kGroupBits) | kMoreFollows));
    }
    out.write(static_cast<std::uint8_t>(value & kGroupMask));
    return size;
}

std::size_t writeVlq(std::ostream& out, std::uint64_t value) {
    std::array<std::uint8_t, kMaxBytes> bytes{};
    avfc::ByteWriter writer(bytes);
    const std::size_t size = encodeVlq(writer, value);
    out.write(avfc::asText(bytes).data(), static_cast<std::streamsize>(size));
    return size;
}

std::uint32_t readVlq(avfc::ByteReader& in) {
    std::uint32_t value = 0;
    std::uint8_t byte = 0;
    do {
        // Tested before the shift, while the value still fits: above 0xffffff, seven more bits
        // would pass 31.
        if (value > kMaxValue >> kGroupBits) {
            avfc::throwFormatError();
        }
        byte = in.read<std::uint8_t>();
        value = value << kGroupBits | (byte & kGroupMask);
    } while ((byte & kMoreFollows) != 0);
    return value;
}
