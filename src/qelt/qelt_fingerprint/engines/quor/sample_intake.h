// Turns the caller's frames into 16-bit mono samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qelt/qelt_memory.h"

namespace zpsdk::quor {

enum class SampleCoding : std::uint32_t {
    unknown = 0,
    unsigned8 = 1,
    signed16 = 2,  // little-endian
    aLaw = 3,
    muLaw = 4,
};

constexpr std::size_t bytesPerFrame(SampleCoding coding, std::uint32_t channels) {
    return std::size_t{channels} * (coding == SampleCoding::signed16 ? 2 : 1);
}

// `frames` lies at any address and holds a frame of one or two channels for each of `mono`.
void readMono(ByteSpan frames, SampleCoding coding, std::uint32_t channels,
              std::span<std::int16_t> mono);

}  // namespace zpsdk::quor
