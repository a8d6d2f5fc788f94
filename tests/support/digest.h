// A pinned answer keeps a digest of the bytes that came out, not the bytes.
#pragma once

#include <cstdint>
#include <span>

namespace test {

// FNV-1a, going on from the digest so far; a first call starts from 0.
constexpr std::uint64_t digestOf(std::span<const std::uint8_t> bytes, std::uint64_t digest = 0) {
    for (const std::uint8_t byte : bytes) {
        digest = (digest ^ byte) * 0x100000001b3;
    }
    return digest;
}

}  // namespace test
