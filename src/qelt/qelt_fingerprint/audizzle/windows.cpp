/*
 * Computes window curves sample by sample into the caller's buffer and keeps no state between
 * calls. A window hands its formula to generate(), which runs it for each index and stops with an
 * exception at the first value that isn't finite; values stored before that stay in the buffer.
 * Plain sums of cosines go through cosineSumWindow(), which needs only their weights. The
 * Dolph-Chebyshev window also works before and after generate(): it samples a spectrum first and
 * scales the result to its peak last.
 */
#include "qelt/qelt_fingerprint/audizzle/windows.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"

namespace audizzle {
namespace {

// A NaN passed to tukeyWindow() ends here too, because both of its comparisons are then false.
void checkParameter(bool isSound) {
    if (!isSound) {
        throw InvalidArgument("window parameter out of range");
    }
}

// The shape is a function of the index and of the last index.
template <typename Shape>
void generate(float* w, std::size_t n, Shape shape) {
    // n - 1 is evaluated only inside the loop, so n = 0 writes nothing and never wraps around.
    for (std::size_t i = 0; i < n; ++i) {
        // With one value the last index is 0, and shapes that divide by it would give 0 / 0, so
        // the shape isn't called.
        w[i] = n == 1 ? 1 : shape(static_cast<float>(i), static_cast<float>(n - 1));
        checkParameter(std::isfinite(w[i]));
    }
}

// Goes through k full periods while i runs from 0 to last. dolphChebyshevWindow() passes the
// length as last and an i that can be negative.
float harmonic(float k, float i, float last) {
    return platform::cos(kTwoPi<float> * k * i / last);
}

// The weights are those of the harmonics 0, 1, 2, ...
void cosineSumWindow(float* w, std::size_t n, std::initializer_list<float> weights) {
    // Capturing the list copies only a handle to the weights. That is enough because generate()
    // finishes while the caller's braced list still exists. For Hann with n = 5, i = 1 gives 0.5 -
    // 0.5 * cos(pi / 2) = 0.5, and i = 2 gives 0.5 + 0.5 = 1.
    generate(w, n, [weights](float i, float last) {
        float value = 0;
        float k = 0;
        for (const float weight : weights) {
            value += weight * harmonic(k++, i, last);
        }
        return value;
    });
}

}  // namespace

void hammingWindow(float* w, std::size_t n) {
    cosineSumWindow(w, n, {0.54F, -0.46F});
}

void hannWindow(float* w, std::size_t n) {
    cosineSumWindow(w, n, {0.5F, -0.5F});
}

void triangularWindow(float* w, std::size_t n) {
    const auto length = static_cast<float>(n);
    generate(w, n, [length](float i, float last) {
        // The ends stay above 0: n = 4 gives 0.25, 0.75, 0.75, 0.25.
        return (length / 2 - std::abs(i - last / 2)) * 2 / length;
    });
}

void bartlettHannWindow(float* w, std::size_t n) {
    generate(w, n, [](float i, float last) {
        return 0.62F - 0.48F * std::abs(i / last - 0.5F) - 0.38F * harmonic(1, i, last);
    });
}

void blackmanHarrisWindow(float* w, std::size_t n) {
    cosineSumWindow(w, n, {0.35875F, -0.48829F, 0.14128F, -0.01168F});
}

void blackmanNuttallWindow(float* w, std::size_t n) {
    cosineSumWindow(w, n, {0.3635819F, -0.4891775F, 0.1365995F, -0.0106411F});
}

void blackmanCosineWindow(float* w, std::size_t n) {
    generate(w, n, [](float i, float last) { return platform::sin(kPi<float> * i / last); });
}

void flatTopWindow(float* w, std::size_t n) {
    // At the centre of an odd length the terms add up to 4.64, so this window doesn't peak at 1.
    cosineSumWindow(w, n, {1, -1.93F, 1.29F, -0.388F, 0.032F});
}

void lanczosWindow(float* w, std::size_t n) {
    generate(w, n, [](float i, float last) {
        const float x = kPi<float> * (2 * i / last - 1);
        // The middle index of an odd length gives exactly x = 0, where sin(x) / x would be NaN;
        // its limit there is 1. With n = 5, i = 2 gives 2 * 2 / 4 - 1 = 0.
        return x == 0 ? 1 : platform::sin(x) / x;
    });
}

void blackmanWindow(float* w, std::size_t n, float alpha) {
    // The weights add up to 0 for any alpha, which puts the ends at 0 up to rounding. An alpha of
    // 0.16 gives 0.42, -0.5 and 0.08.
    cosineSumWindow(w, n, {(1 - alpha) / 2, -0.5F, alpha / 2});
}

void gaussianWindow(float* w, std::size_t n, float sigma) {
    const float centre = static_cast<float>(n) / 2;
    generate(w, n, [centre, sigma](float i, float last) {
        const float x = (i - centre) / (sigma * last / 2);
        return platform::exp(-0.5F * x * x);
    });
}

void kaiserWindow(float* w, std::size_t n, float beta) {
    const float peak = besselI0(beta);
    generate(w, n, [beta, peak](float i, float last) {
        // x runs from exactly -1 to 1, which keeps the square root real. The centre of an odd
        // length becomes 1, and the ends besselI0(0) / peak.
        const float x = (i - last / 2) / (last / 2);
        return besselI0(beta * std::sqrt(1 - x * x)) / peak;
    });
}

void tukeyWindow(float* w, std::size_t n, float alpha) {
    checkParameter(alpha >= 0 && alpha <= 1);
    const auto length = static_cast<float>(n);
    const float flatFrom = std::trunc(length * alpha / 2);
    const float flatTo = std::trunc(length - length * alpha / 2);
    // Alpha = 0 would divide by zero here, but then flatFrom is 0 and flatTo is the length, so no
    // index reaches the taper.
    const auto taper = [alpha](float x) {
        return 0.5F * (1 + platform::cos(kTwoPi<float> / alpha * x));
    };
    // Positions are shares of the length, not of the last index, so the two ends differ: n = 8
    // with alpha = 0.5 gives 0, 0.5, five ones and 0.5.
    generate(w, n, [=](float i, float /*last*/) {
        if (i < flatFrom) {
            return taper(i / length - alpha / 2);
        }
        return i > flatTo ? taper(i / length - 1 + alpha / 2) : 1;
    });
}

void dolphChebyshevWindow(float* w, std::size_t n, float attenuationDb) {
    if (n % 2 == 0) {
        throw LogicError("ERROR: Dolph-Chebyshev Window must have an odd length.");
    }
    const auto length = static_cast<float>(n);
    // Turns decibels into an amplitude ratio: 60 dB gives 1000.
    const float mainLobe = 1 / platform::pow(10.0F, -attenuationDb / 20);
    const float x0 = platform::cosh(acosh(mainLobe) / static_cast<float>(n - 1));

    Array spectrum(n / 2 + 1);
    // Element 0 is neither set nor read, since mainLobe takes its place in the sum below. For n =
    // 1 the loop doesn't run, and generate() writes the 1.
    for (std::size_t k = 1; k < spectrum.size(); ++k) {
        const float x = x0 * platform::cos(kPi<float> * static_cast<float>(k) / length);
        spectrum[k] = chebyshevPolynomial(n - 1, x);
    }
    generate(w, n, [&](float i, float last) {
        float total = 0;
        for (std::size_t k = 1; k < spectrum.size(); ++k) {
            total += spectrum[k] * harmonic(static_cast<float>(k), i - last / 2, length);
        }
        // An inverse Fourier transform of a symmetric spectrum: harmonics k and n - k are equal,
        // so half of them are summed and doubled. Measuring i from last / 2 puts the peak in the
        // middle.
        return (mainLobe + 2 * total) / length;
    });
    const float peak = max(w, n);
    std::transform(w, w + n, w, [peak](float value) { return value / peak; });
}

}  // namespace audizzle
