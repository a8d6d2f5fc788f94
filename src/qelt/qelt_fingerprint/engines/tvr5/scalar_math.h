// Functions of one float, and tables that are computed from a formula.
//
// The logarithms, the exponential and the power work in double precision and then round, as the
// platform's float functions do.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "platform/elementary.h"

namespace zpsdk::tvr5 {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Keeps a divisor from being 0.
constexpr float kEpsilon = 2.220446e-16F;

inline float naturalLog(float x) {
    return platform::log(x);
}

inline float commonLog(float x) {
    return platform::log10(x);
}

inline float decibels(float power) {
    return 10 * commonLog(power);
}

inline float exponential(float x) {
    return platform::exp(x);
}

inline float raised(float base, float exponent) {
    return platform::pow(base, exponent);
}

// Halves go away from zero. The result must fit.
inline int nearestInteger(float x) {
    return static_cast<int>(double{x} + std::copysign(0.5, double{x}));
}

// `formula` takes the index as a double.
template <std::size_t kSize, typename Formula>
std::array<float, kSize> tabulate(Formula formula) {
    std::array<float, kSize> table{};
    for (std::size_t i = 0; i < kSize; ++i) {
        table[i] = static_cast<float>(formula(static_cast<double>(i)));
    }
    return table;
}

inline double hann(double index, double period) {
    return 0.5 - 0.5 * platform::cos(kTwoPi * index / period);
}

// A periodic Hann window that sums to 1.
template <std::size_t kSize>
const std::array<float, kSize>& hannWindow() {
    static const auto kWindow =
        tabulate<kSize>([](double i) { return hann(i, kSize) / (kSize / 2.0); });
    return kWindow;
}

// A symmetric Hann window without the zeros at its ends.
template <std::size_t kSize>
const std::array<float, kSize>& hannTaps() {
    static const auto kTaps = tabulate<kSize>([](double i) { return hann(i + 1, kSize + 1); });
    return kTaps;
}

}  // namespace zpsdk::tvr5
