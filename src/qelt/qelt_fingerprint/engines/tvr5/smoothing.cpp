/*
 * Smooths by adding shifted, weighted copies of the whole signal instead of computing one output
 * at a time. The centred filters first copy the signal into a longer buffer whose margins continue
 * it, by odd reflection or with zeros, and then slide the taps over that buffer. They can
 * therefore write over their own input, which tvr5_fir, working straight from the signal, can't.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/smoothing.h"

#include <algorithm>
#include <array>

namespace zpsdk::tvr5 {
namespace {

using Extended = std::array<float, kSpanHops + 2 * kMaxSmoothingWidth>;

// Needs more than `margin` values. Each end is mirrored through its last point, so a straight line
// stays straight: 3, 5, 4 with a margin of 1 becomes 1, 3, 5, 4, 3.
Extended oddlyReflected(Values signal, std::size_t margin) {
    Extended extended;
    std::ranges::copy(signal, &extended[margin]);
    const std::size_t last = signal.size() - 1;
    for (std::size_t j = 1; j <= margin; ++j) {
        extended[margin - j] = 2 * signal[0] - signal[j];
        extended[margin + last + j] = 2 * signal[last] - signal[last - j];
    }
    return extended;
}

// The filters go tap by tap. That vectorises, and each output still adds its terms in order.
void addScaled(float weight, Values signal, std::span<float> sums) {
    for (std::size_t i = 0; i < sums.size(); ++i) {
        sums[i] += weight * signal[i];
    }
}

// out[i] is the sum of weight(t) * signal[i + t] over the taps t, divided by `divisor`.
template <typename Weight>
void slide(std::size_t taps, Weight weight, std::size_t divisor, Values signal,
           std::span<float> out) {
    std::ranges::fill(out, 0.0F);
    for (std::size_t t = 0; t < taps; ++t) {
        addScaled(static_cast<float>(weight(t)), signal.subspan(t), out);
    }
    for (float& value : out) {
        value /= static_cast<float>(divisor);
    }
}

}  // namespace

void tvr5_fir(Values taps, Values signal, std::span<float> out) {
    std::ranges::fill(out, 0.0F);
    for (std::size_t delay = 0; delay < taps.size(); ++delay) {
        addScaled(taps[delay], signal, out.subspan(delay));
    }
}

void tvr5_smooth(Values signal, std::size_t width, std::span<float> out) {
    const std::size_t taps = 2 * width - 1;
    // For a width of 3 the weights are 1, 2, 3, 2, 1, whose sum is 9, the width squared.
    const auto triangle = [taps](std::size_t t) { return std::min(t + 1, taps - t); };
    slide(taps, triangle, width * width, oddlyReflected(signal, width - 1), out);
}

SpanValues tvr5_onset_smooth(const SpanValues& signal, Values taps) {
    const std::size_t margin = taps.size() - 1;
    const auto tap = [taps](std::size_t t) { return taps[t]; };
    Extended forward;
    // The first pass covers `margin` hops before each value, and makes `margin` extra outputs for
    // the second, which looks as far ahead. The divisor is 1, so the gain is the square of the sum
    // of the taps.
    slide(taps.size(), tap, 1, oddlyReflected(signal, margin),
          std::span(forward).first(kSpanHops + margin));
    SpanValues out;
    slide(taps.size(), tap, 1, forward, out);
    return out;
}

void movingMean(Values signal, std::size_t width, std::span<float> out) {
    // The zeros count in the mean: with a width of 4, a signal of ones starts at 0.5.
    Extended padded{};
    std::ranges::copy(signal, &padded[width / 2]);
    const auto flat = [](std::size_t /*t*/) { return 1; };
    slide(width, flat, width, padded, out);
}

}  // namespace zpsdk::tvr5
