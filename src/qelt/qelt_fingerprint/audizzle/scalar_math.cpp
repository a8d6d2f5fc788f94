/*
 * Computes factors, Bessel and Chebyshev functions and mel conversions, one number at a time and
 * without state. The two Bessel fits share one polynomial evaluator, and hzToMel and melToHz undo
 * each other up to rounding.
 */
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"

#include <array>
#include <cmath>
#include <span>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/audizzle/exceptions.h"

namespace audizzle {
namespace {

// Abramowitz and Stegun 9.8.1 and 9.8.2, the highest power first.
constexpr float kBesselBorder = 3.75F;
constexpr std::array kBesselBelow{0.0045813, 0.0360768, 0.2659732, 1.2067492,
                                  3.0899424, 3.5156229, 1.0};
constexpr std::array kBesselAbove{0.00392377,  -0.01647633, 0.02635537, -0.02057706, 0.00916281,
                                  -0.00157565, 0.00225319,  0.01328592, 0.39894228};

constexpr float kMelsPerNeper = 1127;
constexpr float kMelCornerHz = 700;

// Horner's scheme, which is why the tables start with the highest power.
double polynomial(std::span<const double> coefficients, double x) {
    double value = 0;
    for (const double coefficient : coefficients) {
        value = value * x + coefficient;
    }
    return value;
}

}  // namespace

std::uint32_t smallestFactor(std::uint32_t n, std::uint32_t& rest) {
    // Comparing with n / factor bounds the search at the square root without overflow. 15 stops at
    // 3 with rest 5; 7 runs out after 2 and returns itself.
    for (std::uint32_t factor = 2; factor <= n / factor; ++factor) {
        if (n % factor == 0) {
            rest = n / factor;
            return factor;
        }
    }
    rest = 1;
    return n;
}

float besselI0(float x) {
    const double wide = x;
    const double t = wide / kBesselBorder;
    // The lower fit is in t squared and gives exactly 1 at 0. The upper one is in 1 / t and scaled
    // by e^x / sqrt(x), so it must not see 0.
    return static_cast<float>(x < kBesselBorder ? polynomial(kBesselBelow, t * t)
                                                : polynomial(kBesselAbove, 1 / t) *
                                                      platform::exp(wide) / std::sqrt(wide));
}

float acosh(float x) {
    if (x < 1) {
        throw DomainError("Cannot compute arc hyperbolic cosine for value less than 1");
    }
    return platform::log(x + std::sqrt(x * x - 1));
}

// The cosine form holds within [-1, 1] and the hyperbolic one above: T_2(2) is cosh(2 acosh 2) =
// 7. Below -1, acosh throws its DomainError.
float chebyshevPolynomial(std::uint64_t n, float x) {
    const auto order = static_cast<float>(n);
    return std::abs(x) <= 1 ? platform::cos(order * platform::acos(x))
                            : platform::cosh(order * acosh(x));
}

float hzToMel(float hertz) {
    return kMelsPerNeper * platform::log(1 + hertz / kMelCornerHz);
}

float melToHz(float mel) {
    return kMelCornerHz * (platform::exp(mel / kMelsPerNeper) - 1);
}

}  // namespace audizzle
