#include "qelt/qelt_fingerprint/engines/quor/power_spectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/elementary.h"
#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/engines/quor/normalize.h"

namespace zpsdk::quor {
namespace {

constexpr int kSampleBits = 15;
constexpr int kSpectrumBits = 15;
constexpr int kPowerBits = 21;

// The fixed gains on the way, as powers of two of energy.
constexpr int kWindowExponent = 30;
constexpr int kSpectrumExponent = 16;

// These two entries of the short window lie just under a half, and are rounded up all the same.
// Stored fingerprints depend on that: either one changes a word in fifty.
constexpr std::size_t kShortWindow = 2048;
constexpr std::array<std::size_t, 2> kRoundedUpEntries{575, 619};

HostVector<std::int32_t> hannWindow(std::size_t size) {
    HostVector<std::int32_t> window(size);
    const std::span rising = std::span(window).first(size / 2);
    const platform::FloatModeGuard floatMode;
    for (std::size_t n = 0; n < rising.size(); ++n) {
        const double angle =
            2 * std::numbers::pi * static_cast<double>(n + 1) / static_cast<double>(size + 1);
        rising[n] =
            static_cast<std::int32_t>(std::lround(32768 * (0.5 - 0.5 * platform::cos(angle))));
    }
    if (size == kShortWindow) {
        for (const std::size_t n : kRoundedUpEntries) {
            ++rising[n];
        }
    }
    std::ranges::copy(rising, window.rbegin());
    return window;
}

}  // namespace

PowerSpectrum::PowerSpectrum(unsigned fftOrder)
    : window_(hannWindow(std::size_t{1} << fftOrder)),
      fft_(platform::makeIntegerFft(fftOrder, platform::FftScaling::forwardByN)),
      fftWork_(platform::ippsFFTGetBufSize_R_32s(*fft_)),
      frame_(window_.size()),
      power_(window_.size() / 2 + 1) {}

Powers PowerSpectrum::quor_engine_frame_spectrum(const SampleRing& ring) {
    const platform::FloatModeGuard floatMode;
    ring.quor_engine_ring_unwrap(frame_);
    int exponent = 2 * quor_engine_normalize(frame_, kSampleBits) + kWindowExponent;
    platform::ippsMul_32s_ISfs(window_, frame_, 0);
    platform::ippsFFTFwd_RToPerm_32s_Sfs(frame_, frame_, *fft_, 0, fftWork_);
    exponent += 2 * quor_engine_normalize(frame_, kSpectrumBits) + kSpectrumExponent;
    squareMagnitudes();
    exponent += quor_engine_normalize(power_, kPowerBits);
    return {power_, exponent};
}

// The spectrum's first pair is not one complex bin, but the two real ones at its ends.
void PowerSpectrum::squareMagnitudes() {
    platform::ippsMagSquared_32sc32s_Sfs(frame_, std::span(power_).first(frame_.size() / 2), 0);
    power_.front() = frame_[0] * frame_[0];
    power_.back() = frame_[1] * frame_[1];
}

}  // namespace zpsdk::quor
