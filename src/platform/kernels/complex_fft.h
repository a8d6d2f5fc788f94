// The complex FFT under the real transforms: radix-4 Stockham passes, which need no reordering, on
// separate arrays of real and imaginary parts. `Lanes` points go through a butterfly side by side.
#pragma once

#include "platform/kernel_table.h"
#include "platform/kernels/simd.h"

namespace platform {
namespace {

template <std::size_t Lanes>
struct Complex {
    Floats<Lanes> re;
    Floats<Lanes> im;

    Complex operator+(Complex b) const { return {re + b.re, im + b.im}; }
    Complex operator-(Complex b) const { return {re - b.re, im - b.im}; }
    Complex operator*(Complex b) const { return {re * b.re - im * b.im, re * b.im + im * b.re}; }
    Complex operator*(float factor) const { return {re * factor, im * factor}; }
    Complex backwards() const { return {reversed(re), reversed(im)}; }
};

// Complex values as all their real parts, then all their imaginary parts.
template <typename Float>
struct SplitArray {
    Float* values;
    std::size_t count;

    template <std::size_t Lanes>
    Complex<Lanes> get(std::size_t i) const {
        return {load<Lanes>(values + i), load<Lanes>(values + count + i)};
    }

    template <std::size_t Lanes>
    void set(std::size_t i, Complex<Lanes> z) const {
        store(values + i, z.re);
        store(values + count + i, z.im);
    }
};

using Points = SplitArray<float>;
using Factors = SplitArray<const float>;

template <std::size_t Lanes>
struct Four {
    Complex<Lanes> a, b, c, d;
};

// The 4-point transform of the points i, i + quarter, i + 2 quarter and i + 3 quarter.
template <std::size_t Lanes, typename Source>
[[gnu::always_inline]] inline Four<Lanes> butterfly(Source x, std::size_t i, std::size_t quarter) {
    const auto a = x.template get<Lanes>(i);
    const auto b = x.template get<Lanes>(i + quarter);
    const auto c = x.template get<Lanes>(i + 2 * quarter);
    const auto d = x.template get<Lanes>(i + 3 * quarter);
    const auto evenSum = a + c;
    const auto oddSum = b + d;
    const auto even = a - c;
    const auto odd = b - d;
    return {evenSum + oddSum,
            {even.re + odd.im, even.im - odd.re},
            evenSum - oddSum,
            {even.re - odd.im, even.im + odd.re}};
}

// Runs of `Run` lanes from a, b, c and d in turn.
template <std::size_t Run, typename V>
[[gnu::always_inline]] inline void storeInTurn(float* to, V a, V b, V c, V d) {
    const auto ac = zip<Run>(a, c);
    const auto bd = zip<Run>(b, d);
    const auto front = zip<Run>(ac.first, bd.first);
    const auto back = zip<Run>(ac.second, bd.second);
    store(to, front.first);
    store(to + kLanesOf<V>, front.second);
    store(to + 2 * kLanesOf<V>, back.first);
    store(to + 3 * kLanesOf<V>, back.second);
}

// In a pass, `stride` neighbouring butterflies share their twiddle factors, and their results lie
// `stride` apart. This is the pass for a stride of at least a vector.
template <std::size_t Lanes, typename Source>
void widePass(Source x, Points y, std::size_t stride, const float* twiddles) {
    const std::size_t quarter = y.count / 4;
    const std::size_t groups = quarter / stride;
    for (std::size_t group = 0; group < groups; ++group) {
        const auto twiddle = [=](std::size_t run) {
            const float* factor = twiddles + 2 * run * groups + group;
            return Complex<Lanes>{broadcast<Lanes>(factor[0]), broadcast<Lanes>(factor[groups])};
        };
        const auto w1 = twiddle(0);
        const auto w2 = twiddle(1);
        const auto w3 = twiddle(2);
        for (std::size_t i = 0; i < stride; i += Lanes) {
            const auto z = butterfly<Lanes>(x, group * stride + i, quarter);
            const std::size_t to = 4 * group * stride + i;
            y.set(to, z.a);
            y.set(to + stride, z.b * w1);
            y.set(to + 2 * stride, z.c * w2);
            y.set(to + 3 * stride, z.d * w3);
        }
    }
}

// One of the first two passes, where a vector may span several groups of butterflies.
template <std::size_t Lanes, std::size_t Stride, typename Source>
void earlyPass(Source x, Points y, const float* twiddles) {
    if constexpr (Stride >= Lanes) {
        widePass<Lanes>(x, y, Stride, twiddles);
    } else {
        const std::size_t quarter = y.count / 4;
        const std::size_t groups = quarter / Stride;
        for (std::size_t i = 0; i < quarter; i += Lanes) {
            const auto twiddle = [=](std::size_t run) {
                const auto w = Factors{twiddles + 2 * run * groups, groups}.get<Lanes>(i / Stride);
                return Complex<Lanes>{repeated<Stride>(w.re), repeated<Stride>(w.im)};
            };
            const auto z = butterfly<Lanes>(x, i, quarter);
            const auto b = z.b * twiddle(0);
            const auto c = z.c * twiddle(1);
            const auto d = z.d * twiddle(2);
            storeInTurn<Stride>(y.values + 4 * i, z.a.re, b.re, c.re, d.re);
            storeInTurn<Stride>(y.values + y.count + 4 * i, z.a.im, b.im, c.im, d.im);
        }
    }
}

// The last pass has blocks of 4, 2 or 1 points and no twiddle factors, and it may run in place.
template <std::size_t Lanes, typename Source>
void lastPass(Source x, Points y, std::size_t stride) {
    for (std::size_t i = 0; i < stride; i += Lanes) {
        if (y.count == 4 * stride) {
            const auto z = butterfly<Lanes>(x, i, stride);
            y.set(i, z.a);
            y.set(i + stride, z.b);
            y.set(i + 2 * stride, z.c);
            y.set(i + 3 * stride, z.d);
        } else if (y.count == 2 * stride) {
            const auto a = x.template get<Lanes>(i);
            const auto b = x.template get<Lanes>(i + stride);
            y.set(i, a + b);
            y.set(i + stride, a - b);
        } else {
            y.set(i, x.template get<Lanes>(i));
        }
    }
}

// Fewer points than this go through the passes one lane at a time.
constexpr std::size_t kMinVectorPoints = 4 * kMaxLanes;

// The passes write to x and y in turn, so y may be the source. The result is one of the two.
template <std::size_t Lanes, typename Source>
void complexFft(const float* twiddles, Source source, Points x, Points y, Points result) {
    const std::size_t count = result.count;
    if (count <= 4) {
        lastPass<1>(source, result, 1);
        return;
    }
    earlyPass<Lanes, 1>(source, x, twiddles);
    std::size_t stride = 4;
    for (; 4 * stride < count; stride *= 4) {
        twiddles += 6 * count / stride;
        if (stride == 4) {
            earlyPass<Lanes, 4>(x, y, twiddles);
        } else {
            widePass<Lanes>(x, y, stride, twiddles);
        }
        const Points written = y;
        y = x;
        x = written;
    }
    lastPass<Lanes>(x, result, stride);
}

}  // namespace
}  // namespace platform
