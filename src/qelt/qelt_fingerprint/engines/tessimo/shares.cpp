/*
 * Measures each band over all records, then scales the measures so that together they make up the
 * whole. Both public functions share that second step and differ only in the measure they pass in:
 * the root of the mean energy, or the standard deviation of the rms.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/shares.h"

#include <cmath>
#include <cstddef>

namespace zpsdk::tessimo {
namespace {

using Records = std::span<const TessimoFrameRecord>;

float amplitudeOf(Records records, std::size_t band) {
    float energy = 0;
    for (const TessimoFrameRecord& record : records) {
        energy += record[band].energy;
    }
    return std::sqrt(energy / static_cast<float>(records.size()));
}

// In single precision the mean of equal values may differ from them, and sharing out would blow
// that rounding error up to full scale.
double deviationOf(Records records, std::size_t band) {
    const auto count = static_cast<double>(records.size());
    double sum = 0;
    for (const TessimoFrameRecord& record : records) {
        sum += record[band].rms;
    }
    const double mean = sum / count;
    double squares = 0;
    for (const TessimoFrameRecord& record : records) {
        const double deviation = record[band].rms - mean;
        squares += deviation * deviation;
    }
    // Dividing by count - 1 is why two records are needed: one would give 0 / 0. Values of 1 and 3
    // have squares of 2 and a deviation of 1.414.
    return std::sqrt(squares / (count - 1));
}

template <typename Real>
void shareOut(Real (*measure)(Records, std::size_t), Records records, std::uint32_t scale,
              std::span<std::uint16_t> shares) {
    Real total = 0;
    for (std::size_t band = 0; band < shares.size(); ++band) {
        total += measure(records, band);
    }
    for (std::size_t band = 0; band < shares.size(); ++band) {
        // When every band measures 0, this avoids 0 / 0. Measures of 1 and 2 at a scale of 100
        // give 33 and 66. One band may take the whole scale, so that must fit in 16 bits.
        const Real share = total > 0 ? measure(records, band) / total : 0;
        shares[band] = static_cast<std::uint16_t>(static_cast<Real>(scale) * share);
    }
}

}  // namespace

void shareOutEnergy(Records records, std::uint32_t scale, std::span<std::uint16_t> shares) {
    shareOut(amplitudeOf, records, scale, shares);
}

void shareOutVariation(Records records, std::uint32_t scale, std::span<std::uint16_t> shares) {
    shareOut(deviationOf, records, scale, shares);
}

}  // namespace zpsdk::tessimo
