// Group C: harmony, from the partials of each hop folded into one octave.
#pragma once

#include <array>

#include "qelt/qelt_fingerprint/engines/tvr5/history.h"
#include "qelt/qelt_fingerprint/engines/tvr5/key.h"
#include "qelt/qelt_fingerprint/engines/tvr5/record.h"
#include "qelt/qelt_fingerprint/engines/tvr5/spectral_peaks.h"

namespace zpsdk::tvr5 {

// The sum of a unit vector for every partial so far, whose angle is its place within the semitone.
struct Tuning {
    float cosines = 0;
    float sines = 0;
};

struct ChromaHop {
    std::array<float, 3> intervals;  // dissonant, thirds and sixths, perfect
    float spread;

    // Correlations: of the sum with the slow average, and of this hop with the other two.
    float sumToSlow;
    float toMedium;
    float toLong;

    Keys keys;
    float centroid;  // how far the sum lies from the centre of the circle of fifths
};

struct ChromaState {
    Tuning tuning;
    Chroma sum{};
    Chroma slowAverage{};
    Chroma mediumAverage{};
    Chroma longAverage{};
    Chroma positionWeightedSum{};
    History<ChromaHop> history;
};

// 1 plus the levels in dB of the partials of each class, once they have updated the tuning.
Chroma tvr5_chroma(const SpectralPeaks& partials, Tuning& tuning);

void tvr5_chroma_update(const Spectrum& power, const Spectrum& differencePower, ChromaState& state);

ChromaFeatures tvr5_chroma_fill(const ChromaState& state);

}  // namespace zpsdk::tvr5
