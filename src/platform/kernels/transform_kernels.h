// The real FFTs and the DCT. The n real samples are taken as m = n/2 complex points, and one more
// pass splits the spectrum of those into that of the samples. The destination is work space too.
#pragma once

#include <type_traits>

#include "platform/kernel_table.h"
#include "platform/kernels/complex_fft.h"
#include "platform/kernels/simd.h"

namespace platform {
namespace {

// Complex values as pairs of floats or integers, the real part first.
template <typename T>
struct PairArray {
    T* values;

    template <std::size_t Lanes>
    Complex<Lanes> get(std::size_t i) const {
        const auto parts = loadUnzipped<Lanes>(values + 2 * i);
        return {__builtin_convertvector(parts.first, Floats<Lanes>),
                __builtin_convertvector(parts.second, Floats<Lanes>)};
    }

    template <std::size_t Lanes>
    void set(std::size_t i, Complex<Lanes> z) const {
        if constexpr (std::is_integral_v<T>) {
            storeZipped(values + 2 * i, rounded(z.re), rounded(z.im));
        } else {
            storeZipped(values + 2 * i, z.re, z.im);
        }
    }
};

// Turns bins k and m - k of one spectrum into those of the other, for k = 1 .. m/2. The way back is
// the same arithmetic with the real and imaginary parts exchanged in the result, which is just what
// makes a forward FFT do for the inverse one.
template <std::size_t Lanes, bool Inverse, typename Source, typename Destination>
void splitPass(const FftTables& tables, Source from, Destination to, float scale) {
    const std::size_t m = tables.size / 2;
    const Factors factors{tables.split, m / 2};
    for (std::size_t k = 1; k <= m / 2; k += Lanes) {
        const std::size_t mirror = m - k - (Lanes - 1);
        const auto a = from.template get<Lanes>(k);
        const auto b = from.template get<Lanes>(mirror).backwards();
        const auto w = factors.get<Lanes>(k - 1);
        const Complex<Lanes> even{a.re + b.re, a.im - b.im};
        const auto odd =
            Complex<Lanes>{a.re - b.re, a.im + b.im} * Complex<Lanes>{w.re, Inverse ? -w.im : w.im};
        auto low = (even + odd) * scale;
        auto high = Complex<Lanes>{even.re - odd.re, odd.im - even.im} * scale;
        if constexpr (Inverse) {
            low = {low.im, low.re};
            high = {high.im, high.re};
        }
        to.set(mirror, high.backwards());
        to.set(k, low);
    }
}

template <std::size_t Lanes, typename T>
void forwardFftIn(const FftTables& tables, const T* samples, T* spectrum, float scale,
                  float* work) {
    const std::size_t m = tables.size / 2;
    const Points points{work, m};
    const Points spare{reinterpret_cast<float*>(spectrum), m};
    complexFft<Lanes>(tables.passes, PairArray<const T>{samples}, points, spare, points);

    const PairArray<T> bins{spectrum};
    const auto first = points.get<1>(0);
    bins.set(0, Complex<1>{first.re + first.im, first.re - first.im} * scale);
    splitPass<Lanes, false>(tables, points, bins, 0.5F * scale);
}

template <std::size_t Lanes>
void inverseFftIn(const FftTables& tables, const float* spectrum, float* samples, float scale,
                  float* work) {
    const std::size_t m = tables.size / 2;
    const Points points{work, m};
    const PairArray<const float> bins{spectrum};
    const auto ends = bins.get<1>(0);
    points.set(0, Complex<1>{ends.re - ends.im, ends.re + ends.im} * scale);
    splitPass<Lanes, true>(tables, bins, points, scale);

    complexFft<Lanes>(tables.passes, points, Points{samples, m}, points, points);
    for (std::size_t i = 0; i < m; i += Lanes) {
        const auto z = points.get<Lanes>(i);
        storeZipped(samples + 2 * i, z.im, z.re);
    }
}

template <typename T>
void forwardFft(const FftTables& tables, const T* samples, T* spectrum, float scale, float* work) {
    if (tables.size >= 2 * kMinVectorPoints) {
        forwardFftIn<kLanes>(tables, samples, spectrum, scale, work);
    } else if (tables.size >= 2) {
        forwardFftIn<1>(tables, samples, spectrum, scale, work);
    } else if constexpr (std::is_integral_v<T>) {
        store(spectrum, rounded(Floats<1>{static_cast<float>(samples[0]) * scale}));
    } else {
        spectrum[0] = samples[0] * scale;
    }
}

void inverseFft(const FftTables& tables, const float* spectrum, float* samples, float scale,
                float* work) {
    if (tables.size >= 2 * kMinVectorPoints) {
        inverseFftIn<kLanes>(tables, spectrum, samples, scale, work);
    } else if (tables.size >= 2) {
        inverseFftIn<1>(tables, spectrum, samples, scale, work);
    } else {
        samples[0] = spectrum[0] * scale;
    }
}

// Makhoul's method: the FFT of the even samples followed by the odd ones backwards, with bin k
// turned by a quarter of a sample, has coefficient k as its real part and minus coefficient n - k
// as the other.
template <std::size_t Lanes>
void forwardDctIn(const FftTables& tables, const float* rotations, float* values, float* work) {
    const std::size_t n = tables.size;
    for (std::size_t i = 0; i < n / 2; i += Lanes) {
        const auto parts = loadUnzipped<Lanes>(values + 2 * i);
        store(work + i, parts.first);
        store(work + n - Lanes - i, reversed(parts.second));
    }
    forwardFftIn<Lanes>(tables, work, work, 1.0F, work + n);

    const auto rotate = [=]<std::size_t Count>(Width<Count>, std::size_t k) {
        const auto z =
            PairArray<float>{work}.get<Count>(k) * Factors{rotations, n / 2}.get<Count>(k);
        store(values + k, z.re);
        store(values + n - k - (Count - 1), reversed(-z.im));
    };
    for (std::size_t k = 1; k < Lanes; ++k) {
        rotate(Width<1>{}, k);
    }
    for (std::size_t k = Lanes; k < n / 2; k += Lanes) {
        rotate(Width<Lanes>{}, k);
    }
    const auto ends = PairArray<float>{work}.get<1>(0) * __builtin_sqrtf(1 / static_cast<float>(n));
    store(values, ends.re);
    store(values + n / 2, ends.im);
}

void forwardDct(const FftTables& tables, const float* rotations, float* values, float* work) {
    if (tables.size >= 2 * kMinVectorPoints) {
        forwardDctIn<kLanes>(tables, rotations, values, work);
    } else if (tables.size >= 2) {
        forwardDctIn<1>(tables, rotations, values, work);
    }
}

}  // namespace
}  // namespace platform
