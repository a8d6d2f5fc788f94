// Cursors over the bytes of a feature-object stream that can't leave their buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/avfc/big_endian.h"
#include "qelt/qelt_fingerprint/axtr/avfc/exceptions.h"

namespace avfc {

[[noreturn]] inline void throwFormatError() {
    throw FeatureObjException("format error in input stream");
}

inline std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

inline std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A length or a count that is stored in one byte.
inline std::uint8_t oneByteField(std::size_t value) {
    if (value > std::numeric_limits<std::uint8_t>::max()) {
        throw FeatureObjException("name, key or parameter map too long for the stream");
    }
    return static_cast<std::uint8_t>(value);
}

// Asking for more than is left is a format error. A copy of a reader can look ahead.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

    std::span<const std::uint8_t> rest() const { return rest_; }

    std::span<const std::uint8_t> take(std::size_t count) {
        if (count > rest_.size()) {
            throwFormatError();
        }
        const auto taken = rest_.first(count);
        rest_ = rest_.subspan(count);
        return taken;
    }

    template <typename T>
    T read() {
        return loadBigEndian<T>(take(sizeof(T)).data());
    }

    // A text behind its one-byte length.
    std::string_view readShortText() { return asText(take(read<std::uint8_t>())); }

private:
    std::span<const std::uint8_t> rest_;
};

class ByteWriter {
public:
    explicit ByteWriter(std::span<std::uint8_t> buffer) : buffer_(buffer) {}

    // Stores nothing and only counts, so that the code that writes a format also measures it.
    static ByteWriter counter() {
        ByteWriter writer({});
        writer.onlyCounts_ = true;
        return writer;
    }

    std::size_t size() const { return size_; }

    // The next bytes, for the caller to fill. A counter returns an empty span.
    std::span<std::uint8_t> claim(std::size_t count) {
        std::span<std::uint8_t> claimed;
        if (!onlyCounts_) {
            requireRoom(count);
            claimed = buffer_.subspan(size_, count);
        }
        size_ += count;
        return claimed;
    }

    void requireRoom(std::size_t count) const {
        if (size_ + count > buffer_.size()) {
            throw FeatureObjException("stream buffer overflow");
        }
    }

    void writeBytes(std::span<const std::uint8_t> bytes) {
        if (const auto claimed = claim(bytes.size()); !claimed.empty()) {
            std::ranges::copy(bytes, claimed.begin());
        }
    }

    template <typename T>
    void write(T value) {
        if (const auto claimed = claim(sizeof(T)); !claimed.empty()) {
            storeBigEndian(claimed.data(), value);
        }
    }

    void writeShortText(std::string_view text) {
        write(oneByteField(text.size()));
        writeBytes(asBytes(text));
    }

private:
    std::span<std::uint8_t> buffer_;
    std::size_t size_ = 0;
    bool onlyCounts_ = false;
};

}  // namespace avfc
