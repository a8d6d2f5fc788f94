// The rate, the steps in time and the bands that all stages of the analysis share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zpsdk::tvr5 {

constexpr std::uint32_t kAnalysisRate = 11025;  // Hz
constexpr std::size_t kHopSamples = 128;
constexpr std::size_t kWindowSamples = 2 * kHopSamples;

// Where hops are turned into seconds, the 86.13 of them count as a whole number.
constexpr float kHopsPerSecond = 86;

// The new samples of one hop.
using Block = std::array<float, kHopSamples>;

// From 0 Hz to just below half the rate, 43.07 Hz apart.
constexpr std::size_t kSpectrumBins = kWindowSamples / 2;
using Spectrum = std::array<float, kSpectrumBins>;

constexpr std::size_t kSpectralBands = 24;
using BandPowers = std::array<float, kSpectralBands>;

// Six neighbouring spectral bands make one loudness band.
constexpr std::size_t kLoudnessBands = 4;

template <typename T>
using PerBand = std::array<T, kLoudnessBands>;

}  // namespace zpsdk::tvr5
