// A bank of comb resonators for each loudness band, one for every tempo candidate.
#pragma once

#include <array>
#include <cstddef>

#include "qelt/qelt_fingerprint/engines/tvr5/dimensions.h"

namespace zpsdk::tvr5 {

constexpr std::size_t kTempoCandidates = 72;

template <typename T>
using PerCandidate = std::array<T, kTempoCandidates>;

// The beat period in hops: every one from 16 (323 BPM) to 72, then every second one to 102 (51
// BPM).
constexpr std::size_t lagOf(std::size_t candidate) {
    constexpr std::size_t kShortest = 16;
    constexpr std::size_t kLastSingleStep = 56;
    return kShortest + candidate + (candidate > kLastSingleStep ? candidate - kLastSingleStep : 0);
}

// y[n] = a x[n] + b x[n-1] - c y[n-1] - d y[n-2] - e0 y[n-lag] - e1 y[n-lag-1] - e2 y[n-lag-2]
template <typename Real>
struct ResonatorGains {
    Real a, b, c, d, e0, e1, e2;
};

// Each resonator answers an impulse with an energy of 1.
const PerCandidate<ResonatorGains<float>>& resonatorGains();

// The four bands lie side by side, so that one vector operation serves them all.
using ResonatorFrame = PerCandidate<PerBand<float>>;

struct ResonatorBank {
    std::array<ResonatorFrame, lagOf(kTempoCandidates - 1) + 3> frames{};
    std::size_t next = 0;
    PerBand<float> previousInput{};
};

// Takes one hop's input, and returns the outputs.
const ResonatorFrame& tvr5_resonate(const PerBand<float>& input, ResonatorBank& bank);

}  // namespace zpsdk::tvr5
