// The latest magnitude spectra, and how much their newer half differs from the older.
#pragma once

#include <cstddef>
#include <span>

#include "qelt/qelt_memory.h"

namespace zpsdk::acr {

struct SpectralHistory {
    // Holds two runs of `runLength` spectra, at first all zero.
    SpectralHistory(std::size_t bins, std::size_t runLength);

    std::size_t slots;
    std::size_t oldestSlot = 0;
    HostVector<float> magnitudes;  // slot after slot
    HostVector<float> olderSum;
    HostVector<float> newerSum;
};

// Puts the roots of the first bins of `power` in place of the oldest spectrum, and returns them.
std::span<const float> acr_history_store(SpectralHistory& history, std::span<const float> power);

// The sum over the bins of the distance between the sums of the two runs.
float acr_history_flux(SpectralHistory& history);

}  // namespace zpsdk::acr
