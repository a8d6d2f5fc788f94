// The band filters and envelope followers of an envelope bank, a band in each lane.
#pragma once

#include "platform/kernel_table.h"
#include "platform/kernels/simd.h"

namespace platform {
namespace {

constexpr std::size_t kBandsAtOnce = kLanes < kBankLanes ? kLanes : kBankLanes;

using Bands = Floats<kBandsAtOnce>;

// PastLanes for the bands from `band` on, in registers.
struct Past {
    Past(const PastLanes& from, std::size_t band)
        : last(load<kBandsAtOnce>(from.last + band)),
          beforeLast(load<kBandsAtOnce>(from.beforeLast + band)) {}

    void push(Bands now) {
        beforeLast = last;
        last = now;
    }

    void save(PastLanes& to, std::size_t band) const {
        store(to.last + band, last);
        store(to.beforeLast + band, beforeLast);
    }

    Bands last;
    Bands beforeLast;
};

// One step of a biquad. It moves the input's past on, and leaves the output's to whoever reads it.
[[gnu::always_inline]] inline Bands biquadStep(const BiquadLanes& filter, std::size_t band, Bands x,
                                               Past& input, const Past& output) {
    const auto of = [band](const float* lanes) { return load<kBandsAtOnce>(lanes + band); };
    const Bands y = of(filter.b0) * x + of(filter.b1) * input.last +
                    of(filter.b2) * input.beforeLast - of(filter.a1) * output.last -
                    of(filter.a2) * output.beforeLast;
    input.push(x);
    return y;
}

Bands magnitudeOf(Bands x) {
    return __builtin_bit_cast(Bands, __builtin_bit_cast(Integers<kBandsAtOnce>, x) & INT32_MAX);
}

// All four filters are in one loop, so that each works while the others wait for their feedback.
void followEnvelopes(const BankTables& tables, BankHistory& history, const float* samples,
                     std::size_t count, float* peaks) {
    static_assert(kBandSections == 3);
    for (std::size_t band = 0; band < kBankLanes; band += kBandsAtOnce) {
        Past input(history.input, band);
        Past first(history.sections[0], band);
        Past second(history.sections[1], band);
        Past third(history.sections[2], band);
        Past magnitude(history.magnitude, band);
        Past envelope(history.envelope, band);
        const Bands gain = load<kBandsAtOnce>(tables.gains + band);
        Bands peak = broadcast<kBandsAtOnce>(-__builtin_inff());
        for (std::size_t i = 0; i < count; ++i) {
            Bands x = broadcast<kBandsAtOnce>(samples[i]);
            x = biquadStep(tables.sections[0], band, x, input, first);
            x = biquadStep(tables.sections[1], band, x, first, second);
            x = biquadStep(tables.sections[2], band, x, second, third);
            third.push(x);
            x = biquadStep(tables.smoother, band, magnitudeOf(x * gain), magnitude, envelope);
            envelope.push(x);
            peak = greater(peak, x);
        }
        input.save(history.input, band);
        first.save(history.sections[0], band);
        second.save(history.sections[1], band);
        third.save(history.sections[2], band);
        magnitude.save(history.magnitude, band);
        envelope.save(history.envelope, band);
        store(peaks + band, peak);
    }
}

}  // namespace
}  // namespace platform
