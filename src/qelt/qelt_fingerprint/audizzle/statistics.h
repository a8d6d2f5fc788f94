// Sums, means and peaks of float arrays of n values, all in single precision.
#pragma once

#include <cstddef>

namespace audizzle {

float sum(const float* x, std::size_t n);
float dotProduct(const float* a, const float* b, std::size_t n);
float powerSum(const float* x, std::size_t n, float exponent);

// For the means and the maximum, an empty array is an InvalidArgument.
float mean(const float* x, std::size_t n);

// A value of 0 counts as about 0.0081, so that one empty bin does not wipe out the mean.
float geometricMean(const float* x, std::size_t n);

// The index is that of the first occurrence.
float max(const float* x, std::size_t n, std::size_t& index);
float max(const float* x, std::size_t n);

// Not a number if either array is constant.
float correlationCoefficient(const float* a, const float* b, std::size_t n);

// A change of sign counts 1, and a step away from exactly 0 counts a half.
float zeroCrossings(const float* x, std::size_t n);

// Writes the indices of at most maxPeaks of the highest strict peaks, the two ends included, in no
// sorted order, and returns their number. If maxPeaks is 1, that is the maximum, peak or not.
std::size_t findPeaks(std::size_t maxPeaks, const float* x, std::size_t n, std::size_t* indices);

}  // namespace audizzle
