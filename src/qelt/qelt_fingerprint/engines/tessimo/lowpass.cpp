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
    // Every step is odd or even in the distance, exactly, so the taps after the centre mirror
    // those before it.
    for (std::uint32_t j = 0; j <= centre; ++j) {
        const double distance = static_cast<double>(j) - centre;
        const double x = std::numbers::pi * distance / down;
        const double sinc = j == centre ? 1 : platform::sin(x) / x;
        const double place = distance / centre;
        const double window =
            besselI0(kKaiserBeta * std::sqrt(1 - place * place)) / besselI0(kKaiserBeta);
        taps[padding + j] = static_cast<float>(sinc * window / down);
        taps[padding + 2 * centre - j] = taps[padding + j];
    }
    return taps;
}

constexpr float kPi = std::numbers::pi_v<float>;

// The sinc's argument at tap j. While the taps' indices are exact in a float, it is odd in the
// distance from the centre, exactly, and so is its sine.
float sincArgument(std::uint32_t j, std::uint32_t centre, std::uint32_t larger) {
    const float distance = static_cast<float>(j) - static_cast<float>(centre);
    return distance * kPi / static_cast<float>(larger);
}

// Stored fingerprints depend on every step being in single precision, and the sines in double.
// `sine` is the sine of sincArgument(j, ...).
float hammingTap(std::uint32_t j, std::uint32_t larger, float gain, float x, double sine) {
    const std::uint32_t centre = kCrossings * larger;
    if (j == centre) {
        return gain;
    }
    const float angle = 2 * kPi * static_cast<float>(j) / static_cast<float>(2 * centre);
    const float window = 0.54F - 0.46F * static_cast<float>(platform::cos(double{angle}));
    return window * gain * static_cast<float>(sine) / x;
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
    // The window is not symmetric in floats, but the sinc is: its sines after the centre are
    // those before it, negated.
    constexpr std::uint32_t kExactInFloat = std::uint32_t{1} << 24;
    const std::uint32_t last = count <= kExactInFloat ? centre : count - 1;
    for (std::uint32_t j = 0; j <= last; ++j) {
        const float x = sincArgument(j, centre, larger);
        const double sine = platform::sin(double{x});
        taps[padding + j] = hammingTap(j, larger, gain, x, sine);
        if (last == centre && j < centre) {
            const std::uint32_t mirror = 2 * centre - j;
            taps[padding + mirror] = hammingTap(mirror, larger, gain, -x, -sine);
        }
    }
    return taps;
}

std::vector<float> lowpassFor(Ratio ratio) {
    const bool isFixed = ratio == Ratio{1, 2} || ratio == Ratio{1, 4};
    return isFixed ? kaiserLowpass(ratio.down) : tessimo_design_lowpass(ratio);
}

}  // namespace zpsdk::tessimo
