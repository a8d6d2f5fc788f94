/*
 * Lays the coefficients out by section with one band to a lane, so that a single kernel call
 * filters the bands together.
 */
#include "platform/envelope_bank.h"

#include <algorithm>
#include <cstddef>

namespace platform {
namespace {

void setLane(BiquadLanes& lanes, std::size_t lane, const Biquad& filter) {
    lanes.b0[lane] = filter.b0;
    lanes.b1[lane] = filter.b1;
    lanes.b2[lane] = filter.b2;
    lanes.a1[lane] = filter.a1;
    lanes.a2[lane] = filter.a2;
}

}  // namespace

EnvelopeBank::EnvelopeBank(std::span<const BandFilter> bands, const Biquad& smoother) {
    // Bands past kBankLanes are dropped; with fewer, the lanes left over keep zero coefficients
    // and zero gain.
    for (std::size_t band = 0; band < std::min(bands.size(), kBankLanes); ++band) {
        for (std::size_t section = 0; section < kBandSections; ++section) {
            setLane(tables_.sections[section], band, bands[band].sections[section]);
        }
        tables_.gains[band] = bands[band].gain;
        setLane(tables_.smoother, band, smoother);
    }
}

std::array<float, kBankLanes> EnvelopeBank::follow(std::span<const float> samples) {
    std::array<float, kBankLanes> peaks{};
    // history_ carries the filters' state into the next call, so consecutive blocks must come in
    // order.
    kernels().followEnvelopes(tables_, history_, samples.data(), samples.size(), peaks.data());
    return peaks;
}

}  // namespace platform
