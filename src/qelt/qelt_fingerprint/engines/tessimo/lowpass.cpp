#include "qelt/qelt_fingerprint/engines/tessimo/lowpass.h"
#include "platform/elementary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace zpsdk::tessimo {
namespace {

// The zero crossings of the sinc on either side of its centre.
constexpr std::uint32_t kCrossings = 10;

constexpr double kKaiserBeta = 5;

// The modified Bessel function of order 0, from its power series.
double besselI0(double x) {
    constexpr double kNegligible = 1e-20;
    double sum = 0;
    double term = 1;
    for (int k = 1; term > kNegligible; ++k) {
        sum += term;
        term *= x * x / (4 * k * k);
    }
    return sum;
}

std::vector<float> kaiserLowpass(std::uint32_t down) {
    const std::uint32_t centre = kCrossings * down;
    const std::uint32_t padding = down - 1;
    std::vector<float> taps(padding + 2 * centre + 1);
    for (std::uint32_t j = 0; j <= 2 * centre; ++j) {
        const double distance = static_cast<double>(j) - centre;
        const double x = std::numbers::pi * distance / down;
        const double sinc = j == centre ? 1 : platform::sin(x) / x;
        const double place = distance / centre;
        const double window =
            besselI0(kKaiserBeta * std::sqrt(1 - place * place)) / besselI0(kKaiserBeta);
        taps[padding + j] = static_cast<float>(sinc * window / down);
    }
    return taps;
}

// Stored fingerprints depend on every step being in single precision, and the sines in double.
float hammingTap(std::uint32_t j, std::uint32_t larger, float gain) {
    constexpr float kPi = std::numbers::pi_v<float>;
    const std::uint32_t centre = kCrossings * larger;
    if (j == centre) {
        return gain;
    }
    const float angle = 2 * kPi * static_cast<float>(j) / static_cast<float>(2 * centre);
    const float window = 0.54F - 0.46F * static_cast<float>(platform::cos(double{angle}));
    const float distance = static_cast<float>(j) - static_cast<float>(centre);
    const float x = distance * kPi / static_cast<float>(larger);
    return window * gain * static_cast<float>(platform::sin(double{x})) / x;
}

// The subtraction wraps when `up` is large, and stored fingerprints depend on that too.
std::uint32_t leadingZeros(Ratio ratio, std::uint32_t centre) {
    const auto [up, down] = ratio;
    return down > up ? down - up : (3 * down - centre % down - up) % down;
}

}  // namespace

std::vector<float> tessimo_design_lowpass(Ratio ratio) {
    const std::uint32_t larger = std::max(ratio.up, ratio.down);
    const std::uint32_t centre = kCrossings * larger;
    const std::uint32_t count = 2 * centre + 1;
    const std::size_t padding = leadingZeros(ratio, centre);
    const float gain = static_cast<float>(ratio.up) / static_cast<float>(ratio.down);

    std::vector<float> taps(((padding + count) / ratio.up + 1) * ratio.up);
    for (std::uint32_t j = 0; j < count; ++j) {
        taps[padding + j] = hammingTap(j, larger, gain);
    }
    return taps;
}

std::vector<float> lowpassFor(Ratio ratio) {
    const bool isFixed = ratio == Ratio{1, 2} || ratio == Ratio{1, 4};
    return isFixed ? kaiserLowpass(ratio.down) : tessimo_design_lowpass(ratio);
}

}  // namespace zpsdk::tessimo
