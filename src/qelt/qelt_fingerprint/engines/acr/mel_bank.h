// Triangular filters on the mel scale from 20 to 16000 Hz, for frames of 2048 samples at 44100 Hz.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "qelt/qelt_memory.h"

namespace zpsdk::acr {

constexpr std::size_t kMelFilters = 64;

using MelEnergies = std::array<float, kMelFilters>;

struct MelBank {
    HostVector<float> weights;  // filter after filter, each from its first bin to its last
};

MelBank acr_melbank_create();

// `power` begins with bins 0 .. 1024.
MelEnergies acr_melbank_apply(const MelBank& bank, std::span<const float> power);

}  // namespace zpsdk::acr
