// Numbers of up to four bytes as they are stored: most significant byte first, at any address.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace avfc {

template <typename T>
using BitsOf = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                  std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;

// Host order to stored order, and back.
template <typename Bits>
constexpr Bits swapToBigEndian(Bits bits) {
    if constexpr (std::endian::native == std::endian::big || sizeof(Bits) == 1) {
        return bits;
    } else if constexpr (sizeof(Bits) == 2) {
        return static_cast<Bits>(bits << 8 | bits >> 8);
    } else {
        return bits << 24 | (bits & 0xff00) << 8 | (bits >> 8 & 0xff00) | bits >> 24;
    }
}

template <typename T>
T loadBigEndian(const std::uint8_t* stored) {
    BitsOf<T> bits;
    std::memcpy(&bits, stored, sizeof bits);
    return std::bit_cast<T>(swapToBigEndian(bits));
}

template <typename T>
void storeBigEndian(std::uint8_t* stored, T value) {
    const auto bits = swapToBigEndian(std::bit_cast<BitsOf<T>>(value));
    std::memcpy(stored, &bits, sizeof bits);
}

}  // namespace avfc
