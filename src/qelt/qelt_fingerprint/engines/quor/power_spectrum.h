// The fixed-point power spectrum of a Hann-windowed frame.
#pragma once

#include <cstdint>
#include <span>

#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/engines/quor/sample_ring.h"

namespace zpsdk::quor {

// Bins 0 .. N/2 with at most 21 significant bits, scaled up by 2^exponent.
struct Powers {
    std::span<const std::int32_t> bins;
    int exponent;
};

class PowerSpectrum {
public:
    // For frames of N = 2^fftOrder samples.
    explicit PowerSpectrum(unsigned fftOrder);

    // The bins are valid until the next call.
    Powers quor_engine_frame_spectrum(const SampleRing& ring);

private:
    void squareMagnitudes();

    HostVector<std::int32_t> window_;  // Q15
    platform::IntegerFftPtr fft_;
    platform::AlignedVector<std::uint8_t> fftWork_;
    platform::AlignedVector<std::int32_t> frame_;  // the samples, then their spectrum
    platform::AlignedVector<std::int32_t> power_;
};

}  // namespace zpsdk::quor
