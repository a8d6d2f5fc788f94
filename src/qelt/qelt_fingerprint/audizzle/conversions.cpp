/*
 * Converts PCM at any alignment into floats, and splits interleaved frames into one row per
 * channel. Each sample is read through a byte copy, which the conversions share.
 */
#include "qelt/qelt_fingerprint/audizzle/conversions.h"

#include <cstdint>
#include <cstring>

namespace audizzle {
namespace {

template <typename Sample>
Sample sampleAt(const void* samples, std::size_t index) {
    Sample sample;
    // Dereferencing a cast pointer would be undefined for an address that isn't aligned for the
    // sample type.
    std::memcpy(&sample, static_cast<const std::byte*>(samples) + index * sizeof sample,
                sizeof sample);
    return sample;
}

inline void deinterleaveBy(float* const* out, const void* in, std::size_t channels,
                           std::size_t frames) {
    for (std::size_t channel = 0; channel < channels; ++channel) {
        float* row = out[channel];
        for (std::size_t frame = 0; frame < frames; ++frame) {
            // In stereo, frame 2 of channel 1 is sample 5.
            row[frame] = sampleAt<float>(in, frame * channels + channel);
        }
    }
}

}  // namespace

void int16ToFloat(float* out, const void* in, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // Dividing by 32768 maps -32768 to exactly -1, while 32767 stays just below 1.
        out[i] = static_cast<float>(sampleAt<std::int16_t>(in, i)) / 32768;
    }
}

void uint8ToFloat(float* out, const void* in, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // The byte is promoted to int before the subtraction, so 0 gives -1 and 255 gives 127 /
        // 128.
        out[i] = static_cast<float>(sampleAt<std::uint8_t>(in, i) - 128) / 128;
    }
}

void deinterleave(float* const* out, const void* in, std::size_t channels, std::size_t frames) {
    // The loop vectorises only for a number of channels that the compiler knows.
    switch (channels) {
        case 1: deinterleaveBy(out, in, 1, frames); break;
        case 2: deinterleaveBy(out, in, 2, frames); break;
        default: deinterleaveBy(out, in, channels, frames); break;
    }
}

}  // namespace audizzle
