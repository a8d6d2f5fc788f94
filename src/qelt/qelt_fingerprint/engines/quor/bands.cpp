#include "qelt/qelt_fingerprint/engines/quor/bands.h"

#include <cmath>
#include <numeric>

#include "platform/elementary.h"
#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/engines/quor/normalize.h"
#include "qelt/qelt_fingerprint/engines/quor/resampler.h"

namespace zpsdk::quor {
namespace {

constexpr double kLowestHz = 200;
constexpr double kHighestHz = 2100;
constexpr std::uint32_t kQuarters = 4;

// Every bin is counted four times over, a quarter at a time.
constexpr int kQuarterExponent = 2;

// Leaves room for the sum of all bands.
constexpr int kSilenceSumBits = 24;

}  // namespace

BandEdges::BandEdges(std::size_t fftSize) {
    const platform::FloatModeGuard floatMode;
    const double lowest = kQuarters * static_cast<double>(fftSize) / kInternalRateHz * kLowestHz;
    for (std::size_t k = 0; k < quarterBins_.size(); ++k) {
        const double ratio =
            platform::pow(kHighestHz / kLowestHz, static_cast<double>(k) / kBandCount);
        quarterBins_[k] = static_cast<std::uint16_t>(std::ceil(lowest * ratio));
    }
}

// A band is the difference between the running totals at its edges. A total may wrap, which leaves
// the difference exact.
BandEnergies BandEdges::sum(const Powers& powers) const {
    const auto power = [&](std::size_t bin) {
        return static_cast<std::uint32_t>(powers.bins[bin]);
    };
    std::size_t bin = quarterBins_.front() / kQuarters;
    std::uint32_t wholeBins = 0;
    const auto totalUpTo = [&](std::uint32_t edge) {
        // A bin reaches from two quarters below its centre to two above.
        const std::uint32_t quarter = edge + kQuarters / 2;
        for (; bin < quarter / kQuarters; ++bin) {
            wholeBins += power(bin);
        }
        return kQuarters * wholeBins + quarter % kQuarters * power(bin);
    };

    BandEnergies energies{.exponent = powers.exponent + kQuarterExponent};
    std::uint32_t below = totalUpTo(quarterBins_.front());
    for (std::size_t band = 0; band < kBandCount; ++band) {
        const std::uint32_t total = totalUpTo(quarterBins_[band + 1]);
        energies.bands[band] = static_cast<std::int32_t>(total - below);
        below = total;
    }
    return energies;
}

bool quor_engine_frame_is_silent(BandEnergies energies, unsigned fftOrder,
                                 std::uint32_t threshold) {
    const int gain = quor_engine_normalize(energies.bands, kSilenceSumBits);
    const auto total =
        std::accumulate(energies.bands.begin(), energies.bands.end(), std::int64_t{});
    const int places = static_cast<int>(fftOrder) - 1 + energies.exponent + gain;
    return places >= 32 || (places >= 0 && (total >> places) < threshold);
}

}  // namespace zpsdk::quor
