// Group A: the spectral envelope, as the cepstrum of 24 bands, and how it moves.
#pragma once

#include "qelt/qelt_fingerprint/engines/tvr5/dimensions.h"
#include "qelt/qelt_fingerprint/engines/tvr5/history.h"
#include "qelt/qelt_fingerprint/engines/tvr5/power_spectrum.h"
#include "qelt/qelt_fingerprint/engines/tvr5/record.h"

namespace zpsdk::tvr5 {

struct CepstrumHop {
    Cepstrum cepstrum;
    float flux;  // the correlation of this hop's spectrum with the one before
};

struct CepstrumState {
    Spectrum previousSpectrum{};  // less its mean
    History<CepstrumHop> history;
};

BandPowers tvr5_band_cepstrum_update(const Spectrum& power, CepstrumState& state);

CepstrumFeatures tvr5_band_cepstrum_fill(const CepstrumState& state, const RealFft<kSpanHops>& fft);

}  // namespace zpsdk::tvr5
