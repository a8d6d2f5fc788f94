#include "qelt/qelt_fingerprint/engines/acr/samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zpsdk::acr {
namespace {

// Far above any real audio, but low enough that no energy overflows. An infinity would stay in the
// filters and the running means for good.
constexpr float kLargestSample = 1e12F;

float toFloat(float sample) {
    const float finite = std::isfinite(sample) ? sample : 0.0F;
    return std::min(std::max(finite, -kLargestSample), kLargestSample);
}

float toFloat(std::int16_t sample) {
    return static_cast<float>(sample) / 32768;
}

float toFloat(std::uint8_t sample) {
    return static_cast<float>(sample - 128) / 128;
}

template <typename Sample>
void mix(ByteSpan data, std::uint32_t channels, std::span<float> mono) {
    const auto load = [data](std::size_t index) {
        Sample sample;
        std::memcpy(&sample, &data[index * sizeof sample], sizeof sample);
        return toFloat(sample);
    };
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = channels == 1 ? load(i) : (load(2 * i) + load(2 * i + 1)) / 2;
    }
}

}  // namespace

std::uint32_t bytesPerSample(SampleCode code) {
    switch (code) {
        case SampleCode::float32: return sizeof(float);
        case SampleCode::signed16: return sizeof(std::int16_t);
        case SampleCode::unsigned8: return sizeof(std::uint8_t);
        default: return 0;
    }
}

void mixToMono(ByteSpan data, SampleCode code, std::uint32_t channels, std::span<float> mono) {
    switch (code) {
        case SampleCode::float32: return mix<float>(data, channels, mono);
        case SampleCode::signed16: return mix<std::int16_t>(data, channels, mono);
        case SampleCode::unsigned8: return mix<std::uint8_t>(data, channels, mono);
    }
}

}  // namespace zpsdk::acr
