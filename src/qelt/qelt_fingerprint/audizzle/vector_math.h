// Element-wise arithmetic on float arrays of n values, in place unless an output is named.
#pragma once

#include <cstddef>

namespace audizzle {

void add(float* srcDst, const float* src, std::size_t n);
void subtract(float* srcDst, const float* src, std::size_t n);
void multiply(float* srcDst, const float* src, std::size_t n);
void product(float* dst, const float* a, const float* b, std::size_t n);

// Dividing by 0 gives an infinity or a NaN.
void divide(float* out, const float* num, const float* den, std::size_t n);

void scale(float* x, std::size_t n, float factor);
void scaleMatrix(float* const* matrix, std::size_t rows, std::size_t cols, float factor);

// Multiplies by target / max(x).
void normalizeMax(float* x, std::size_t n, float target);

void absolute(float* x, std::size_t n);
void logarithm(float* x, std::size_t n);  // natural
void power(float* x, std::size_t n, float exponent);
void halfWaveRectify(float* x, std::size_t n);
void clipBelow(float* x, std::size_t n, float level);
void clipAbove(float* x, std::size_t n, float level);

// x[i] becomes x[i] - x[i + 1], and the last value 0.
void difference(float* x, std::size_t n);

// Both move the values k places toward the end, or toward the start for a negative k. A shift
// brings in zeros, a rotation the values that fell off. Moving n places or more is a RangeError.
void shift(float* x, std::size_t n, std::ptrdiff_t k);
void rotate(float* x, std::size_t n, std::ptrdiff_t k);

// The outputs of these three overlap no input. A convolution has na + nb - 1 values, and an
// autocorrelation the lags 0 .. n - 1.
void sumRows(float* out, const float* const* rows, std::size_t numRows, std::size_t n);
void convolve(float* out, const float* a, std::size_t na, const float* b, std::size_t nb);
void autocorrelate(float* out, const float* in, std::size_t n);

}  // namespace audizzle
