// The window and the real FFT. A spectrum of n values is in half-complex order:
// Re(0), Re(1) .. Re(n/2), Im(n/2 - 1) .. Im(1).
#pragma once

#include <cstddef>
#include <span>

#include "platform/ipp.h"
#include "qelt/qelt_memory.h"

namespace zpsdk::acr {

// The symmetric Hann window, which is 0 at both ends.
void acr_hann(std::span<float> window);

struct AcrFft {
    // The size is a power of two, at least 2.
    explicit AcrFft(std::size_t size);

    HostVector<float> packed;  // a spectrum in the platform's layout
    platform::FloatFftPtr setUp;
};

// In place. The forward transform divides by n, and the inverse doesn't scale.
void acr_fft_forward(AcrFft& fft, std::span<float> values);
void acr_fft_inverse(AcrFft& fft, std::span<float> values);

// The power of each bin replaces both its real and its imaginary part.
void acr_power_spectrum(std::span<float> spectrum);

// The spectrum of a frame under the Hann window.
class SpectrumAnalyzer {
public:
    explicit SpectrumAnalyzer(std::size_t frameSize);

    // The result is valid until the next call.
    std::span<const float> analyze(std::span<const float> frame);

private:
    AcrFft fft_;
    HostVector<float> window_;
    HostVector<float> spectrum_;
};

}  // namespace zpsdk::acr
