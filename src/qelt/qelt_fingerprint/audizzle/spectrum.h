// Operations on packed spectra of n floats, as FFT makes them (see fft.h).
#pragma once

#include <cstddef>

namespace audizzle {

// out = a times the conjugate of b. An InplaceOperation if out is a or b.
void crossSpectrum(float* out, const float* a, const float* b, std::size_t n);

// The sum of all bins, DC and Nyquist included.
void sumPacked(const float* x, std::size_t n, float& re, float& im);

// The n/2 + 1 squared magnitudes, from DC to Nyquist.
void powerSpectrum(float* out, const float* packed, std::size_t n);

}  // namespace audizzle
