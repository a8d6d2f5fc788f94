/*
 * Adds up the channels of each frame in a loop chosen at compile time by sample type and, for mono
 * and stereo, by channel count. Overloads of valueOf bring a sample to a number that can be
 * summed, and levelOf brings the sum to the common scale. Nothing is kept between calls.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/sample_converter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace zpsdk::tessimo {
namespace {

static_assert(std::endian::native == std::endian::little, "samples are loaded as they lie");

constexpr int kZeroOf8Bits = 128;
constexpr int kStepOf8Bits = 256;
constexpr float kFullScale = 32768;

// Moves the midpoint to 0 and widens to 16-bit steps: 0 becomes -32768, 128 becomes 0, and 255
// becomes 32512.
int valueOf(std::uint8_t sample) {
    return (sample - kZeroOf8Bits) * kStepOf8Bits;
}

int valueOf(std::int16_t sample) {
    return sample;
}

float valueOf(float sample) {
    // A single NaN, or infinities of opposite sign, would turn the whole sum into NaN, which
    // clipping doesn't mend.
    return std::isfinite(sample) ? sample : 0;
}

template <typename Sum>
float levelOf(Sum sum) {
    // Integer sums are in 16-bit steps already and need no clipping: even 2^32 channels of -32768
    // reach only 2^47, half of kMaxLevel. A float of 0.5 becomes 16384.
    if constexpr (std::is_integral_v<Sum>) {
        return static_cast<float>(sum);
    } else {
        return std::min(std::max(sum * kFullScale, -kMaxLevel), kMaxLevel);
    }
}

// `Count` is an integer, or a constant in the form of a type.
template <typename Sample, typename Sum, typename Count>
void sumFrames(const std::uint8_t* pcm, Count channels, std::span<float> signal) {
    // The signal's length alone ends the loop, so `pcm` must hold that many whole frames.
    for (float& level : signal) {
        Sum sum = 0;
        for (std::uint32_t channel = 0; channel < channels; ++channel) {
            Sample sample;
            std::memcpy(&sample, pcm, sizeof sample);
            pcm += sizeof sample;
            sum += valueOf(sample);
        }
        level = levelOf(sum);
    }
}

// Mono and stereo get loops of their own, which vectorise. Only other counts need a wide sum.
template <typename Sample, typename WideSum>
void sumSamples(const std::uint8_t* pcm, std::uint32_t channels, std::span<float> signal) {
    using Sum = decltype(valueOf(Sample{}));
    if (channels == 1) {
        sumFrames<Sample, Sum>(pcm, std::integral_constant<std::uint32_t, 1>{}, signal);
    } else if (channels == 2) {
        sumFrames<Sample, Sum>(pcm, std::integral_constant<std::uint32_t, 2>{}, signal);
    } else {
        // An int could overflow beyond 65536 channels of 16-bit samples.
        sumFrames<Sample, WideSum>(pcm, channels, signal);
    }
}

}  // namespace

std::size_t bytesPerSample(TessimoSampleFormat format) {
    switch (format) {
        case TessimoSampleFormat::unsigned8: return sizeof(std::uint8_t);
        case TessimoSampleFormat::signed16: return sizeof(std::int16_t);
        case TessimoSampleFormat::float32: return sizeof(float);
        default: return 0;
    }
}

void sumChannels(std::span<const std::uint8_t> pcm, TessimoSampleFormat format,
                 std::uint32_t channels, std::span<float> signal) {
    if (format == TessimoSampleFormat::unsigned8) {
        sumSamples<std::uint8_t, std::int64_t>(pcm.data(), channels, signal);
    } else if (format == TessimoSampleFormat::signed16) {
        sumSamples<std::int16_t, std::int64_t>(pcm.data(), channels, signal);
    } else {
        // Every other format is read as float, so callers must first refuse those for which
        // bytesPerSample gives 0.
        sumSamples<float, float>(pcm.data(), channels, signal);
    }
}

}  // namespace zpsdk::tessimo
