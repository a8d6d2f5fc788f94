// The fraction that stands for the ratio of two sample rates.
#pragma once

#include <cstdint>
#include <optional>

namespace zpsdk::tessimo {

// `up` outputs for every `down` inputs.
struct Ratio {
    bool operator==(const Ratio&) const = default;

    std::uint32_t up;
    std::uint32_t down;
};

// The first convergent of x's continued fraction that lies within the tolerance. x is positive, and
// the tolerance is wide enough for terms of 32 bits.
Ratio tessimo_rational_approx(double x, double tolerance);

// Within a millionth. There is none for rates that would take absurd time or memory to convert.
std::optional<Ratio> ratioOfRates(float inputRate, float outputRate);

}  // namespace zpsdk::tessimo
