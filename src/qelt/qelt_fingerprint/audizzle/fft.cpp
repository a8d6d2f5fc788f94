/*
 * Wraps the platform's real FFT behind a class whose implementation is hidden from its users.
 * Construction checks the length, translates the scaling mode and allocates the transform,
 * throwing the kit's exceptions on failure. The transforms themselves don't throw on a bad status
 * but return it, so the caller has to check it.
 */
#include "qelt/qelt_fingerprint/audizzle/fft.h"

#include <bit>

#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"

namespace audizzle {
namespace {

platform::FftScaling scalingOf(std::uint32_t mode) {
    switch (mode) {
        case kFftScaleForward: return platform::FftScaling::forwardByN;
        case kFftScaleInverse: return platform::FftScaling::inverseByN;
        case kFftScaleBoth: return platform::FftScaling::bothBySqrtN;
        default: return platform::FftScaling::none;
    }
}

platform::FloatFftPtr setUp(std::size_t n, std::uint32_t scalingMode) {
    if (!isPowerOf2(n)) {
        throw InvalidArgument("IPP FFTs must be of power of to be compatible with audizzle");
    }
    platform::FloatFft* made = nullptr;
    // The platform takes the length as a power of two: 1024 has ten trailing zero bits and gives
    // 10.
    const platform::IppStatus status = platform::ippsFFTInitAlloc_R_32f(
        made, static_cast<unsigned>(std::countr_zero(n)), scalingOf(scalingMode));
    // Ownership is taken before the checks, so a transform that was allocated but reports an error
    // is freed when the exception leaves.
    platform::FloatFftPtr fft(made);
    if (!fft) {
        throw RuntimeError("Failed to init/alloc IPP FFT");
    }
    // Only negative values are errors. A positive status is a warning and is let through.
    if (status < 0) {
        throw IPPError("Failed to initialize IPP FFT", status);
    }
    return fft;
}

}  // namespace

class FFTPImpl {
public:
    FFTPImpl(std::size_t n, std::uint32_t scalingMode) : fft_(setUp(n, scalingMode)), n_(n) {}

    platform::IppStatus forward(float* out, const float* in) const {
        return platform::ippsFFTFwd_RToPerm_32f({in, n_}, {out, n_}, *fft_);
    }

    platform::IppStatus inverse(float* out, const float* in) const {
        return platform::ippsFFTInv_PermToR_32f({in, n_}, {out, n_}, *fft_);
    }

private:
    platform::FloatFftPtr fft_;
    std::size_t n_;
};

FFT::FFT(std::size_t n, std::uint32_t scalingMode)
    : impl_(std::make_unique<FFTPImpl>(n, scalingMode)) {}

// These are defaulted here because destroying the implementation needs its complete type. A
// moved-from FFT holds none, so it may only be assigned to or destroyed.
FFT::FFT(FFT&&) noexcept = default;
FFT& FFT::operator=(FFT&&) noexcept = default;
FFT::~FFT() = default;

std::int32_t FFT::forward(float* out, const float* in) const {
    return impl_->forward(out, in);
}

std::int32_t FFT::inverse(float* out, const float* in) const {
    return impl_->inverse(out, in);
}

}  // namespace audizzle
