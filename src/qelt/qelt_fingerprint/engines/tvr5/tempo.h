// Group D: the two strongest tempi, and the spacing of the onsets measured in beats.
#pragma once

#include <array>
#include <cstddef>

#include "qelt/qelt_fingerprint/engines/tvr5/history.h"
#include "qelt/qelt_fingerprint/engines/tvr5/loudness.h"
#include "qelt/qelt_fingerprint/engines/tvr5/record.h"
#include "qelt/qelt_fingerprint/engines/tvr5/resonators.h"

namespace zpsdk::tvr5 {

// What the last records found, the stronger tempo first.
struct RecentTempi {
    static constexpr std::size_t kRecords = 8;

    std::array<float, kRecords> dominantBpm{};
    std::array<float, kRecords> otherBpm{};
    std::array<float, kRecords> dominantShare{};
    std::size_t next = 0;
};

// Element i stands for i + 1 BPM.
using LongTermHistogram = std::array<float, 350>;

struct TempoState {
    LoudnessFollower follower;
    History<PerBand<bool>> onsets;
    ResonatorBank resonators;

    // The squared outputs of the resonators, summed over each of the last periods.
    std::array<ResonatorFrame, 8> energies{};
    std::size_t period = 0;

    PerCandidate<float> histogram{};
    RecentTempi recent;
    LongTermHistogram longTerm{};
};

Loudness tvr5_loudness_update(const BandPowers& powers, TempoState& state);

// Rebuilds the histogram. It is due at the end of every period, before a record is filled.
void tvr5_tempo_period(TempoState& state);

// Once per record, since it remembers the tempi that it finds.
TempoFeatures tvr5_tempo_fill(TempoState& state);

}  // namespace zpsdk::tvr5
