// Turns interleaved PCM into one signal: the sum of the channels, in steps of a 16-bit sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zpsdk::tessimo {

enum class TessimoSampleFormat : std::uint32_t {
    unknown = 0,
    unsigned8 = 1,
    signed16 = 2,  // little-endian
    float32 = 3,   // NaN and infinities count as 0
};

// Sums are clipped to this, which is 2^33 times full scale and keeps every later stage finite.
constexpr float kMaxLevel = 0x1p48F;

// 0 for a format that is not one of the three.
std::size_t bytesPerSample(TessimoSampleFormat format);

// Fills `signal` from as many frames at the start of `pcm`, which may lie at any address.
void sumChannels(std::span<const std::uint8_t> pcm, TessimoSampleFormat format,
                 std::uint32_t channels, std::span<float> signal);

}  // namespace zpsdk::tessimo
