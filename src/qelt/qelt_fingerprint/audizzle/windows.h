// Window generators. Each fills n floats, in single precision; a window of one value is 1.
// A parameter that gives no finite window is an InvalidArgument.
#pragma once

#include <cstddef>

namespace audizzle {

void hammingWindow(float* w, std::size_t n);
void hannWindow(float* w, std::size_t n);
void triangularWindow(float* w, std::size_t n);
void bartlettHannWindow(float* w, std::size_t n);
void blackmanHarrisWindow(float* w, std::size_t n);
void blackmanNuttallWindow(float* w, std::size_t n);
void blackmanCosineWindow(float* w, std::size_t n);  // half a period of a sine
void flatTopWindow(float* w, std::size_t n);
void lanczosWindow(float* w, std::size_t n);

// The classic Blackman window has this alpha.
constexpr float kBlackmanAlpha = 0.16F;
void blackmanWindow(float* w, std::size_t n, float alpha);

// Centred on n / 2, half a sample later than the others. Sigma is a share of half the length.
void gaussianWindow(float* w, std::size_t n, float sigma);

void kaiserWindow(float* w, std::size_t n, float beta);

// Alpha, from 0 to 1, is the share of the length that tapers.
void tukeyWindow(float* w, std::size_t n, float alpha);

// An even length is a LogicError, and a negative attenuation a DomainError.
void dolphChebyshevWindow(float* w, std::size_t n, float attenuationDb);

}  // namespace audizzle
