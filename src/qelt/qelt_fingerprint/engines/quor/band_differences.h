// The 32 values behind a sub-fingerprint: how the slope of the spectrum, at 32 places, has changed
// since the previous frame. Their signs are the bits, and the smallest make the weakest bits.
#pragma once

#include <array>
#include <cstdint>

#include "qelt/qelt_fingerprint/engines/quor/bands.h"

namespace zpsdk::quor {

constexpr std::uint32_t kWordBits = 32;

// The first belongs to the most significant bit.
using BandDifferences = std::array<std::int32_t, kWordBits>;

class SlopeHistory {
public:
    // Compares this frame with the one before, and remembers it for the next.
    BandDifferences advance(const BandEnergies& energies);

private:
    std::array<std::int32_t, kWordBits> slopes_{};
    int exponent_ = 0;
};

std::uint32_t signBits(const BandDifferences& differences);

// The mask of the `count` differences of least magnitude. Of equal ones, the earlier is the weaker.
std::uint32_t quor_engine_select_bands(BandDifferences differences, std::uint32_t count);

}  // namespace zpsdk::quor
