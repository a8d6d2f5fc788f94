#include "qelt/qelt_fingerprint/engines/quor/band_differences.h"

#include <algorithm>

namespace zpsdk::quor {
namespace {

// Three bands against the three above them. The top two bands take no part.
std::int32_t slopeAt(const BandEnergies& energies, std::size_t k) {
    const auto b = std::span(energies.bands).subspan(2 * k, 6);
    return b[0] + b[1] + b[2] - b[3] - b[4] - b[5];
}

// Beyond 31 places only the sign is left, as it is at 31.
int placesRight(int exponentAbove) {
    return std::clamp(exponentAbove, 0, 31);
}

template <typename IsSet>
std::uint32_t bitsWhere(const std::array<std::int32_t, kWordBits>& values, IsSet isSet) {
    std::uint32_t word = 0;
    for (const std::int32_t value : values) {
        word = word << 1 | (isSet(value) ? 1 : 0);
    }
    return word;
}

}  // namespace

// The frame that was scaled up more is brought down to the other.
BandDifferences SlopeHistory::advance(const BandEnergies& energies) {
    const int placesNow = placesRight(energies.exponent - exponent_);
    const int placesBefore = placesRight(exponent_ - energies.exponent);
    BandDifferences differences{};
    for (std::size_t k = 0; k < kWordBits; ++k) {
        const std::int32_t slope = slopeAt(energies, k);
        const auto now = static_cast<std::uint32_t>(slope >> placesNow);
        const auto before = static_cast<std::uint32_t>(slopes_[k] >> placesBefore);
        differences[k] = static_cast<std::int32_t>(now - before);
        slopes_[k] = slope;
    }
    exponent_ = energies.exponent;
    return differences;
}

std::uint32_t signBits(const BandDifferences& differences) {
    return bitsWhere(differences, [](std::int32_t difference) { return difference > 0; });
}

// Counting how many are weaker than each takes no branches, and so is faster than sorting.
std::uint32_t quor_engine_select_bands(BandDifferences differences, std::uint32_t count) {
    constexpr auto kCount = static_cast<std::int32_t>(kWordBits);
    platform::ippsAbs_32s_I(differences);
    std::array<std::int32_t, kWordBits> ranks{};
    for (std::int32_t other = 0; other < kCount; ++other) {
        for (std::int32_t k = 0; k < kCount; ++k) {
            const std::int32_t tieBreak = other < k ? 1 : 0;
            ranks[k] += differences[other] - tieBreak < differences[k] ? 1 : 0;
        }
    }
    return bitsWhere(
        ranks, [count](std::int32_t rank) { return static_cast<std::uint32_t>(rank) < count; });
}

}  // namespace zpsdk::quor
