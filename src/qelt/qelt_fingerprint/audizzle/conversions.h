// From a caller's PCM, which may lie at any address, to rows of floats with a full scale of 1.
#pragma once

#include <cstddef>

namespace audizzle {

// `in` holds n signed 16-bit samples.
void int16ToFloat(float* out, const void* in, std::size_t n);

// `in` holds n unsigned 8-bit samples whose midpoint is 128.
void uint8ToFloat(float* out, const void* in, std::size_t n);

// `in` holds `frames` frames of one float for each channel, and out[c] gets channel c.
void deinterleave(float* const* out, const void* in, std::size_t channels, std::size_t frames);

}  // namespace audizzle
