// The power spectrum of a fixed number of real values.
#pragma once

#include <array>
#include <bit>
#include <cstddef>

#include "platform/ipp.h"

namespace zpsdk::tvr5 {

template <std::size_t kPoints>
class RealFft {
public:
    using Signal = std::array<float, kPoints>;

    // Unscaled pairs of a real and an imaginary part, for the bins below half the rate.
    [[nodiscard]] Signal tvr5_fft_real(const Signal& signal) const {
        Signal pairs;
        platform::ippsFFTFwd_RToPerm_32f(signal, pairs, *setUp_);
        pairs[1] = 0;  // the platform puts the bin at half the rate here
        return pairs;
    }

private:
    platform::FloatFftPtr setUp_ =
        platform::makeFloatFft(std::countr_zero(kPoints), platform::FftScaling::none);
};

// The factor makes the power of a sine under a window of sum 1 its amplitude squared.
template <std::size_t kPoints>
std::array<float, kPoints / 2> tvr5_power_spectrum(const RealFft<kPoints>& fft,
                                                   const std::array<float, kPoints>& signal) {
    const auto pairs = fft.tvr5_fft_real(signal);
    std::array<float, kPoints / 2> power;
    for (std::size_t k = 0; k < power.size(); ++k) {
        power[k] = 4 * (pairs[2 * k] * pairs[2 * k] + pairs[2 * k + 1] * pairs[2 * k + 1]);
    }
    return power;
}

}  // namespace zpsdk::tvr5
