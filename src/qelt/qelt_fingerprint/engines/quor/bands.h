// The energies of 70 bands, spaced logarithmically from 200 Hz to 2100 Hz.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/engines/quor/power_spectrum.h"

namespace zpsdk::quor {

constexpr std::size_t kBandCount = 70;

// Scaled up by 2^exponent. No band has more than 256 quarter bins, so each is less than 2^29.
struct BandEnergies {
    std::array<std::int32_t, kBandCount> bands;
    int exponent;
};

class BandEdges {
public:
    explicit BandEdges(std::size_t fftSize);

    [[nodiscard]] BandEnergies sum(const Powers& powers) const;

private:
    std::array<std::uint16_t, kBandCount + 1> quarterBins_{};
};

bool quor_engine_frame_is_silent(BandEnergies energies, unsigned fftOrder, std::uint32_t threshold);

}  // namespace zpsdk::quor
