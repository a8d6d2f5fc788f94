#include "qelt/qelt_fingerprint/engines/tessimo/ratio.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zpsdk::tessimo {
namespace {

constexpr double kRelativeTolerance = 1e-6;

// Beyond the first, a few bytes of input stand for hours of output. Beyond the second, a single
// output reads tens of thousands of inputs.
constexpr double kMaxRatio = 128;
constexpr double kMinRatio = 1.0 / 1024;

// A filter has 20 taps for each unit of the larger term, so this one takes 40 MiB.
constexpr std::uint32_t kMaxTerm = 1U << 19;

double nearestInteger(double x) {
    return std::floor(x + 0.5);
}

}  // namespace

Ratio tessimo_rational_approx(double x, double tolerance) {
    if (tolerance > std::abs(x - 1)) {
        return {1, 1};
    }
    double numerator = nearestInteger(x);
    double denominator = 1;
    double previousNumerator = 1;
    double previousDenominator = 0;
    double remainder = x - numerator;
    while (remainder != 0 && std::abs(numerator / denominator - x) >= tolerance) {
        const double quotient = 1 / remainder;
        const double term = nearestInteger(quotient);
        remainder = quotient - term;
        previousNumerator = std::exchange(numerator, term * numerator + previousNumerator);
        previousDenominator = std::exchange(denominator, term * denominator + previousDenominator);
    }
    // Terms that were rounded up may have made both negative.
    return {static_cast<std::uint32_t>(std::abs(numerator)),
            static_cast<std::uint32_t>(std::abs(denominator))};
}

std::optional<Ratio> ratioOfRates(float inputRate, float outputRate) {
    if (inputRate == 0) {
        return std::nullopt;
    }
    const double exact = outputRate / inputRate;
    if (exact >= kMinRatio && exact <= kMaxRatio) {
        const Ratio ratio = tessimo_rational_approx(exact, exact * kRelativeTolerance);
        if (std::max(ratio.up, ratio.down) <= kMaxTerm) {
            return ratio;
        }
    }
    return std::nullopt;
}

}  // namespace zpsdk::tessimo
