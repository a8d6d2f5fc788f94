// The kit's constants and its functions of single numbers.
#pragma once

#include <bit>
#include <cstdint>
#include <numbers>

namespace audizzle {

// Each in single or double precision: kPi<float>, kPi<double>.
template <typename Real>
constexpr Real kPi = std::numbers::pi_v<Real>;
template <typename Real>
constexpr Real kTwoPi = 2 * std::numbers::pi_v<Real>;
template <typename Real>
constexpr Real kLn2 = std::numbers::ln2_v<Real>;
template <typename Real>
constexpr Real kHalfSqrt2 = std::numbers::sqrt2_v<Real> / 2;

constexpr bool isEven(std::uint32_t n) {
    return n % 2 == 0;
}

constexpr bool isOdd(std::uint32_t n) {
    return !isEven(n);
}

constexpr bool isPowerOf2(std::uint64_t n) {
    return std::has_single_bit(n);
}

// The smallest factor above 1, with `rest` the quotient. A prime, 0 or 1 gives itself, and rest 1.
std::uint32_t smallestFactor(std::uint32_t n, std::uint32_t& rest);

// The modified Bessel function of order 0, for x >= 0.
float besselI0(float x);

// A DomainError for x < 1.
float acosh(float x);

// T_n(x), for x >= -1.
float chebyshevPolynomial(std::uint64_t n, float x);

float hzToMel(float hertz);
float melToHz(float mel);

}  // namespace audizzle
