/*
 * Scales floats to integers, with clampTo() as the common last step that handles NaN, range and
 * rounding. The quantizers with mixed frames apply two rules in turn through quantizeFrames().
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_quantizer_rules.h"
#include "platform/elementary.h"

#include <cmath>
#include <limits>

namespace axtr {
namespace {

// A signed range is symmetric: it leaves out the most negative value of its type.
template <typename Integer>
Integer clampTo(float value) {
    constexpr float kHighest = std::numeric_limits<Integer>::max();
    constexpr float kLowest = std::numeric_limits<Integer>::is_signed ? -kHighest : 0;
    // Clamping comes before the cast, since casting a float that doesn't fit the type is
    // undefined. NaN needs its own test because std::clamp would let it through.
    return std::isnan(value) ? 0 : static_cast<Integer>(std::clamp(value, kLowest, kHighest));
}

// Every logarithmic scale begins at 1e-9.
float decadesAboveFloor(float x) {
    // 0.001 gives -3 + 9 = 6.
    return platform::log10(x) + 9;
}

std::uint16_t peakStrength(float x) {
    // Covers 12 decades: 1 is stored as 49152, and 1000 reaches the clamp at 65535.
    return clampTo<std::uint16_t>(decadesAboveFloor(x) * 5461.3335F);
}

std::uint16_t angle(float radians) {
    // Pi comes out at 65535, and a negative angle is clamped to 0.
    return clampTo<std::uint16_t>(radians * 20860.756F);
}

using Rule16 = std::uint16_t (*)(float);

// A run of values in a frame that share a rule.
struct Run {
    std::size_t width;
    Rule16 rule;
};

// Values after the last whole frame are left alone.
void quantizeFrames(const float* in, std::size_t byteCount, void* out, Run first, Run second) {
    auto* stored = static_cast<std::uint16_t*>(out);
    // The widths must not both be 0.
    const std::size_t frames = byteCount / sizeof(float) / (first.width + second.width);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (const Run& run : {first, second}) {
            // std::transform returns the end of what it wrote, so `stored` moves on by itself,
            // while `in` has to be advanced.
            stored = std::transform(in, in + run.width, stored, run.rule);
            in += run.width;
        }
    }
}

}  // namespace

namespace rules {

std::uint8_t linear8(float x) {
    // 0.5 gives 128, and 1 gives 256, which is clamped to 255.
    return clampTo<std::uint8_t>(x * 256);
}

std::uint8_t log8(float x) {
    // 32 steps to the decade: 0.001 gives 6 * 32 = 192.
    return clampTo<std::uint8_t>(decadesAboveFloor(x) * 32);
}

std::uint16_t linear16(float x) {
    return clampTo<std::uint16_t>(x * 65535);
}

std::uint16_t log16(float x) {
    // 1 is stored as 9 * 7281 = 65529, just short of the clamp.
    return clampTo<std::uint16_t>(decadesAboveFloor(x) * 7281);
}

std::uint16_t cuberoot16(float x) {
    // The root is taken of the magnitude and the sign put back, since a negative base with a
    // fractional exponent gives NaN.
    const float root = std::copysign(platform::pow(std::abs(x), 0.33333334F), x);
    // Roots from -6 to 6 are shifted to 0 to 12, and 12 * 5461.25 = 65535. An input of 0 is stored
    // as 32767.
    return clampTo<std::uint16_t>((root + 6) * 5461.25F);
}

std::int16_t signed16(float x) {
    return clampTo<std::int16_t>(x * 32767);
}

float copy(float x) {
    return x;
}

}  // namespace rules

bool CAutoCorrPeaksQuantizer::quantize(const float* in, std::size_t byteCount, void* out) const {
    // The frequencies are only clamped and truncated, so 440.7 is stored as 440.
    quantizeFrames(in, byteCount, out, {peaks_, peakStrength}, {peaks_, clampTo<std::uint16_t>});
    return true;
}

bool CMidSideQuantizer::quantize(const float* in, std::size_t byteCount, void* out) const {
    quantizeFrames(in, byteCount, out, {2, rules::log16}, {1, angle});
    return true;
}

}  // namespace axtr
