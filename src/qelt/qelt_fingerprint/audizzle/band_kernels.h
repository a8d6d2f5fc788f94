// Kernels that gather spectral bins into Bark bands, log-spaced filters or mel filters. The caller
// allocates one row for each band. Frequencies are in Hz. A band that holds no bin is all zeros.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audizzle {

// Any other value leaves the weights as they are.
constexpr std::uint32_t kBarkUnnormalised = 0;
constexpr std::uint32_t kBarkDivideBySum = 1;
constexpr std::uint32_t kBarkDivideByPowerSum = 2;
constexpr std::uint32_t kMelDivideByPowerSum = 0;
constexpr std::uint32_t kMelDivideByMax = 1;

// The 24 Bark bands run from 20 to 15500 Hz. Those from barkBandBelow(low) up to, but without,
// barkBandAbove(high) cover low .. high.
std::size_t barkBandBelow(float frequency);
std::size_t barkBandAbove(float frequency);
std::size_t numBarkBands(std::uint32_t rate, float minF, float maxF);

// Both fill numBarkBands() rows and narrow minF and maxF to 0 .. rate / 2. A range that is empty or
// holds no band is an InvalidArgument. The packed kernel is for spectra of n floats (see fft.h),
// and is never normalised.
void barkKernel(float* const* kernel, std::uint32_t rate, std::size_t numBins,
                std::uint32_t normalisation, float& minF, float& maxF);
void barkKernelPacked(float* const* kernel, std::uint32_t rate, std::size_t n,
                      std::uint32_t normalisation, float& minF, float& maxF);

// Gaussians, binsPerOctave to the octave from minFreq up, over numBins bins from DC to Nyquist.
void chromaKernel(float* const* kernel, std::size_t numFilters, std::size_t numBins,
                  std::uint32_t rate, float minFreq, std::size_t binsPerOctave, float widthFactor);

// Triangles spaced evenly in mels. With a width of 1, each reaches to its neighbours' centres.
void melKernel(float* const* kernel, std::size_t numFilters, std::size_t numBins,
               std::uint32_t rate, float minF, float maxF, std::uint32_t normalisation,
               float width);

}  // namespace audizzle
