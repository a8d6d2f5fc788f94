// The real FFT. A spectrum is packed into n floats: DC, Nyquist, then the real and imaginary parts
// of bins 1 .. n/2 - 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace audizzle {

// The scaling modes. Any other value is no scaling too.
constexpr std::uint32_t kFftScaleForward = 0;  // divided by n
constexpr std::uint32_t kFftScaleInverse = 1;  // divided by n
constexpr std::uint32_t kFftScaleBoth = 2;     // each divided by sqrt(n)
constexpr std::uint32_t kFftUnscaled = 3;

class FFTPImpl;

class FFT {
public:
    // An InvalidArgument unless n is a power of two, and a RuntimeError if it can't be set up.
    FFT(std::size_t n, std::uint32_t scalingMode);
    FFT(FFT&&) noexcept;
    FFT& operator=(FFT&&) noexcept;
    virtual ~FFT();

    // Both turn n floats into n, in place or not, and return the platform's status.
    std::int32_t forward(float* out, const float* in) const;
    std::int32_t inverse(float* out, const float* in) const;

private:
    std::unique_ptr<const FFTPImpl> impl_;
};

}  // namespace audizzle
