/*
 * Designs one recursive filter per tempo candidate and runs the bank hop by hop. The gains are
 * worked out in double precision on first use, scaled through a simulated impulse response, and
 * then shared by every bank. The outputs live in a ring of past frames that feeds the recursion,
 * so hops must arrive in order and each stream needs a bank of its own.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/resonators.h"

#include <cmath>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"

namespace zpsdk::tvr5 {
namespace {

double impulseEnergy(const ResonatorGains<double>& gains, std::size_t lag) {
    constexpr std::size_t kResponseLength = 4096;
    // The ring must reach back lag + 2 steps, which is 104 for the longest lag of 102. At n = 0 an
    // age of 1 wraps round to slot 127, which still holds 0, because 128 divides the range of
    // std::size_t.
    std::array<double, 128> ring{};
    double energy = 0;
    for (std::size_t n = 0; n < kResponseLength; ++n) {
        const auto past = [&](std::size_t age) { return ring[(n - age) % ring.size()]; };
        const double input = (n == 0 ? gains.a : 0) + (n == 1 ? gains.b : 0);
        const double output = input - gains.c * past(1) - gains.d * past(2) - gains.e0 * past(lag) -
                              gains.e1 * past(lag + 1) - gains.e2 * past(lag + 2);
        ring[n % ring.size()] = output;
        energy += output * output;
    }
    return energy;
}

// A comb of that lag, in series with a pair of poles at its fundamental and a zero near 0 Hz.
ResonatorGains<float> design(std::size_t lag) {
    const auto period = static_cast<double>(lag);
    const double feedback = 1 - 0.00618395 * period;
    const double zero = platform::pow(feedback, 1 / (period + 1));
    const double angle = kTwoPi / period;
    const double radius = 1 - 2.750801 * platform::sin(zero * angle);
    const double c = -2 * radius * platform::cos(angle);
    const double d = radius * radius;
    // The denominator is the product of 1 + c/z + d/z^2 and 1 - feedback/z^lag, hence the three
    // delayed terms.
    const ResonatorGains<double> unit{1, -zero, c, d, -feedback, -feedback * c, -feedback * d};
    // Energy grows with the square of the input gain, so scaling a and b by the inverse root
    // brings it to 1. The poles stay as they are.
    const double a = 1 / std::sqrt(impulseEnergy(unit, lag));

    const auto single = [](double gain) { return static_cast<float>(gain); };
    return {single(a),       single(a * unit.b), single(c),      single(d),
            single(unit.e0), single(unit.e1),    single(unit.e2)};
}

}  // namespace

const PerCandidate<ResonatorGains<float>>& resonatorGains() {
    static const auto kGains = [] {
        PerCandidate<ResonatorGains<float>> gains{};
        for (std::size_t k = 0; k < kTempoCandidates; ++k) {
            gains[k] = design(lagOf(k));
        }
        return gains;
    }();
    return kGains;
}

const ResonatorFrame& tvr5_resonate(const PerBand<float>& input, ResonatorBank& bank) {
    const std::size_t now = bank.next;
    const auto past = [&](std::size_t age) -> const ResonatorFrame& {
        // There are 105 frames: the one being written and the 104 before it that the longest lag
        // reads. With now = 0, an age of 104 gives slot 1, the oldest.
        return bank.frames[now >= age ? now - age : now + bank.frames.size() - age];
    };
    const auto& gains = resonatorGains();
    const PerBand<float> x0 = input;
    const PerBand<float> x1 = bank.previousInput;
    for (std::size_t k = 0; k < kTempoCandidates; ++k) {
        const auto [a, b, c, d, e0, e1, e2] = gains[k];
        const std::size_t lag = lagOf(k);
        PerBand<float> y;
        for (std::size_t g = 0; g < kLoudnessBands; ++g) {
            y[g] = a * x0[g] + b * x1[g] - c * past(1)[k][g] - d * past(2)[k][g] -
                   e0 * past(lag)[k][g] - e1 * past(lag + 1)[k][g] - e2 * past(lag + 2)[k][g];
        }
        bank.frames[now][k] = y;
    }
    bank.previousInput = x0;
    bank.next = (now + 1) % bank.frames.size();
    // The reference points into the ring, and the 105th call from here overwrites it.
    return bank.frames[now];
}

}  // namespace zpsdk::tvr5
