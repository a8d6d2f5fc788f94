/*
 * Reduces a spectrum to a short cepstrum by way of its power, mel bands, their logarithms and a
 * cosine transform.
 */
#include "qelt/qelt_fingerprint/engines/acr/cepstrum.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/elementary.h"
#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/engines/acr/framing.h"
#include "qelt/qelt_fingerprint/engines/acr/spectrum.h"

namespace zpsdk::acr {
namespace {

// Keeps the logarithm of an empty band finite.
constexpr float kEnergyFloor = 1e-7F;

}  // namespace

// The transform takes its size as a power of two, so kMelFilters must be one: 32 would give 5.
CepstrumAnalyzer::CepstrumAnalyzer()
    : power_(kCdFraming.frameSize),
      melBank_(acr_melbank_create()),
      dct_(fdct_create(std::countr_zero(kMelFilters))) {}

Cepstrum CepstrumAnalyzer::analyze(std::span<const float> spectrum) {
    // The next steps work in place, so they get a copy.
    platform::ippsCopy_32f(spectrum, power_);
    platform::ippsMulC_32f_I(kCdFraming.frameSize, power_);
    acr_power_spectrum(power_);

    MelEnergies bands = acr_melbank_apply(melBank_, power_);
    for (float& band : bands) {
        // An empty band gives 2 * ln(1e-7), about -32.2.
        band = 2 * platform::log(band + kEnergyFloor);
    }
    fdct_transform(*dct_, bands, false);

    Cepstrum cepstrum;
    std::copy_n(bands.begin() + 1, kCepstrumSize, cepstrum.begin());
    return cepstrum;
}

}  // namespace zpsdk::acr
