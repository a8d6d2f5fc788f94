// The bytes of a file or of standard input, read once from the descriptor as they arrive. A
// decoder may look at what comes next before it reads it, so that nothing needs to peek at a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace example {

class Input {
public:
    // The descriptor stays open while the input lives.
    explicit Input(int descriptor);

    // The next bytes, which stay to be read: `size` of them, or fewer at the end of the input.
    std::span<const unsigned char> peek(std::size_t size);

    // Fills the front of `bytes` with what is at hand, waiting only while nothing is: 0 at the end.
    std::size_t read(std::span<unsigned char> bytes);

    // Reads and forgets up to `size` bytes, as many as there are.
    void skip(std::size_t size);

    // In bytes from the start.
    [[nodiscard]] std::int64_t position() const { return position_; }

    // The bytes of a file from where the input starts; none for a pipe, a socket or a device.
    [[nodiscard]] std::optional<std::int64_t> size() const { return size_; }

    // Of a file, the bytes at `offset` from where the input starts, which are left to be read: as
    // many as fit in `bytes` before the end. None for a pipe, which can't be looked ahead of far.
    std::size_t readAt(std::int64_t offset, std::span<unsigned char> bytes) const;

    // Whether the end was an error of the system's, which errno then gives.
    [[nodiscard]] bool failed() const { return error_ != 0; }
    [[nodiscard]] int error() const { return error_; }

private:
    // Adds what the descriptor has to the bytes at hand; false at the end.
    bool fetch();

    int descriptor_;
    std::vector<unsigned char> ahead_;  // read from the descriptor, not yet by the decoder
    std::size_t next_ = 0;              // in `ahead_`
    std::int64_t position_ = 0;
    std::int64_t start_ = 0;  // in the file
    std::optional<std::int64_t> size_;
    bool ended_ = false;
    int error_ = 0;
};

// Whether `bytes` begin with `id`, such as the name of a chunk or of a format.
inline bool begins(std::span<const unsigned char> bytes, std::string_view id) {
    return bytes.size() >= id.size() && std::memcmp(bytes.data(), id.data(), id.size()) == 0;
}

// Of up to four bytes, the least significant first.
inline std::uint32_t littleEndian(std::span<const unsigned char> bytes) {
    std::uint32_t value = 0;
    for (std::size_t index = bytes.size(); index-- > 0;) {
        value = value << 8 | bytes[index];
    }
    return value;
}

// Of up to four bytes, the most significant first.
inline std::uint32_t bigEndian(std::span<const unsigned char> bytes) {
    std::uint32_t value = 0;
    for (const unsigned char byte : bytes) {
        value = value << 8 | byte;
    }
    return value;
}

}  // namespace example
