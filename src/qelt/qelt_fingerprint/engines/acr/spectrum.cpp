/*
 * Windows a frame, takes its real FFT and turns spectra into powers. The transforms work in place
 * on the caller's values, but go through the buffer in AcrFft, because the platform keeps the two
 * parts of a bin side by side while the layout here mirrors them around n/2. Each transform
 * overwrites that buffer, so calls on one AcrFft must not overlap, and the values must have the
 * length it was made for.
 */
#include "qelt/qelt_fingerprint/engines/acr/spectrum.h"

#include <bit>
#include <cmath>
#include <numbers>

#include "platform/elementary.h"
#include "platform/float_mode.h"

namespace zpsdk::acr {

void acr_hann(std::span<float> window) {
    const platform::FloatModeGuard floatMode;
    // Dividing by size - 1 makes the last angle a full turn. This takes a window of at least two
    // values.
    const auto last = static_cast<double>(window.size() - 1);
    for (std::size_t i = 0; i < window.size(); ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / last;
        window[i] = static_cast<float>((1 - platform::cos(angle)) / 2);
    }
}

AcrFft::AcrFft(std::size_t size) : packed(size) {
    const platform::FloatModeGuard floatMode;
    setUp = platform::makeFloatFft(std::countr_zero(size), platform::FftScaling::forwardByN);
}

void acr_fft_forward(AcrFft& fft, std::span<float> values) {
    const std::size_t n = values.size();
    platform::ippsFFTFwd_RToPerm_32f(values, fft.packed, *fft.setUp);
    // Bins 0 and n/2 are purely real, so the platform puts them together at the front.
    values[0] = fft.packed[0];
    values[n / 2] = fft.packed[1];
    for (std::size_t k = 1; k < n / 2; ++k) {
        // For n = 8, bin 3 moves from packed[6] and packed[7] to values[3] and values[5].
        values[k] = fft.packed[2 * k];
        values[n - k] = fft.packed[2 * k + 1];
    }
}

void acr_fft_inverse(AcrFft& fft, std::span<float> values) {
    const std::size_t n = values.size();
    fft.packed[0] = values[0];
    fft.packed[1] = values[n / 2];
    for (std::size_t k = 1; k < n / 2; ++k) {
        fft.packed[2 * k] = values[k];
        fft.packed[2 * k + 1] = values[n - k];
    }
    platform::ippsFFTInv_PermToR_32f(fft.packed, values, *fft.setUp);
}

void acr_power_spectrum(std::span<float> spectrum) {
    const std::size_t n = spectrum.size();
    spectrum[0] *= spectrum[0];
    spectrum[n / 2] *= spectrum[n / 2];
    for (std::size_t k = 1; k < n / 2; ++k) {
        const float power = spectrum[k] * spectrum[k] + spectrum[n - k] * spectrum[n - k];
        spectrum[k] = power;
        spectrum[n - k] = power;
    }
}

SpectrumAnalyzer::SpectrumAnalyzer(std::size_t frameSize)
    : fft_(frameSize), window_(frameSize), spectrum_(frameSize) {
    acr_hann(window_);
}

std::span<const float> SpectrumAnalyzer::analyze(std::span<const float> frame) {
    platform::ippsMul_32f(frame, window_, spectrum_);
    acr_fft_forward(fft_, spectrum_);
    return spectrum_;
}

}  // namespace zpsdk::acr
