// Mel cepstra, which describe the timbre of a frame whatever its level. For kCdFraming only.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "qelt/qelt_fingerprint/engines/acr/fast_dct.h"
#include "qelt/qelt_fingerprint/engines/acr/mel_bank.h"

namespace zpsdk::acr {

constexpr std::size_t kCepstrumSize = 15;

// Coefficients 1 to 15. Coefficient 0 is the level, and is left out.
using Cepstrum = std::array<float, kCepstrumSize>;

class CepstrumAnalyzer {
public:
    CepstrumAnalyzer();

    // `spectrum` is what SpectrumAnalyzer gives.
    Cepstrum analyze(std::span<const float> spectrum);

private:
    HostVector<float> power_;
    MelBank melBank_;
    std::unique_ptr<FastDct> dct_;
};

}  // namespace zpsdk::acr
