// The 79 values of one record, in the order in which they are stored. See docs/formats/tvr5.md.
#pragma once

#include <array>
#include <cstddef>

namespace zpsdk::tvr5 {

constexpr std::size_t kCepstralCoefficients = 10;
using Cepstrum = std::array<float, kCepstralCoefficients>;

// The cosine transform of the levels in four octaves of modulation, from 1.9 to 32 Hz.
using ModulationLevels = std::array<float, 4>;

// Group A, values 0 to 21.
struct CepstrumFeatures {
    float centreC0;
    Cepstrum means;
    ModulationLevels modulationOfC0;
    ModulationLevels modulationOfC1;
    float correlationC0C1;
    float correlationC0C2;
    float meanFlux;
};

constexpr std::size_t kFeaturesPerBand = 9;
using BandFeatures = std::array<float, kFeaturesPerBand>;

// Group B, values 22 to 42.
struct EventFeatures {
    float shareOfFirstClass;
    float medianPosterior;
    float medianConfidence;
    BandFeatures meanOverBands;
    BandFeatures deviationOverBands;
};

// Group C, values 43 to 62.
struct ChromaFeatures {
    std::array<float, 3> meanIntervals;
    float meanSpread;
    float meanSumToSlow;
    float meanToMedium;
    float meanToLong;
    float recentMode;
    float recentKeyDistance;
    float overallMode;
    float overallKeyDistance;
    float meanCentroid;
    std::array<float, 3> varianceOfIntervals;
    float varianceOfSpread;
    float varianceOfSumToSlow;
    float leastToMedium;
    float varianceOfToLong;
    float varianceOfOverallMode;
};

struct TempoPair {
    float lowerBpm;  // 0 if there are fewer than two tempi
    float higherBpm;
    float lowerShare;

    // Standard deviations over the last eight records.
    float dominantDeviation;
    float otherDeviation;
    float shareDeviation;
};

// In beats.
struct IntervalSummary {
    float median;
    float deviation;
};

struct OnsetStatistics {
    float onsetsPerBand;
    float strengthPerPeak;
    std::array<IntervalSummary, 3> intervals;  // to the next peak, the second next and the third
    float meanUnevenness;
    float unevennessDeviation;
};

// Group D, values 63 to 78.
struct TempoFeatures {
    TempoPair pair;
    OnsetStatistics onsets;
};

struct Record {
    CepstrumFeatures cepstrum;
    EventFeatures events;
    ChromaFeatures chroma;
    TempoFeatures tempo;
};

static_assert(sizeof(Record) == 79 * sizeof(float));

}  // namespace zpsdk::tvr5
