/*
 * Converts floats to byte levels and back along several curves. Each kind supplies a mapping to
 * fractional levels and its inverse, while CQuant holds the range and does the work they share:
 * levelOnCurve handles the ends, NaN and rounding, and restore checks levels and applies the zero
 * flag. The individual kind goes its own way and searches a table of thresholds. Constructors
 * reject bad parameters by throwing, so the conversions rely on min < max and on 1 to 256 levels.
 * The exact order and precision of the arithmetic matter, since another rounding can move a value
 * at an edge to the next level.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/quantizers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/axtr/avfc/saturate.h"

using namespace avfc;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Stored values depend on these being computed in double precision and rounded once to float.
float log10Single(float x) {
    return static_cast<float>(platform::log10(double{x}));
}

float sinSingle(float x) {
    return static_cast<float>(platform::sin(double{x}));
}

float asinSingle(float x) {
    return static_cast<float>(platform::asin(double{x}));
}

// The exponent stays a double, so the level arithmetic of the caller is not rounded before the
// power is taken.
float powerOfTen(double exponent) {
    return static_cast<float>(platform::pow(10.0, exponent));
}

// The level above the last threshold must fit a byte too. Too many thresholds count as none.
int levelsOfTable(std::span<const float> thresholds) {
    // A result of 0, which an empty table gives too, makes the base constructor throw
    // kBadLevelCount.
    return thresholds.size() < kMaxLevels ? static_cast<int>(thresholds.size()) : 0;
}

}  // namespace

CQuant::CQuant(float min, float max, int levels, bool zeroFlag)
    : min_(min), max_(max), levels_(levels), zeroFlag_(zeroFlag) {
    // Written as a negation so that a NaN at either end is refused as well.
    if (!(min < max)) {
        throw int{kEmptyRange};
    }
    if (levels < 1 || levels > kMaxLevels) {
        throw int{kBadLevelCount};
    }
    // For 256 levels over 0 .. 1 the step is 1/256, or 1/255 with the zero flag.
    step_ = (max - min) / static_cast<float>(stepCount());
}

// NaN fails both comparisons with the range, goes through the curve and becomes 0 in saturate.
// That conversion truncates, so a level covers the values from its own number up to the next.
template <typename Curve>
std::uint8_t CQuant::levelOnCurve(float value, Curve curve) const {
    const auto top = static_cast<std::uint8_t>(levels_ - 1);
    if (value <= min_) {
        return 0;
    }
    // Rounding can carry a value just below max one level too far.
    return value >= max_ ? top : std::min(saturate<std::uint8_t>(curve(value)), top);
}

// Throws at the first level that is out of range, when the outputs before it are already written.
// With 256 levels no byte can be out of range.
template <typename Centre>
void CQuant::restore(std::span<float> out, std::span<const std::uint8_t> in, float zeroValue,
                     Centre centre) const {
    std::ranges::transform(in, out.begin(), [&](std::uint8_t level) {
        if (level >= levels_) {
            throw int{kLevelOutOfRange};
        }
        return zeroFlag_ && level == 0 ? zeroValue : centre(level);
    });
}

std::uint8_t CQuant::uniformLevel(float value) const {
    // The double parameter keeps the whole expression in double precision. Over 0 .. 1 with 256
    // levels, 0.5 gives 128, or 127 with the zero flag, where it comes to 127.5.
    return levelOnCurve(value, [this](double x) { return (x - min_) * (1.0 / step_); });
}

void CQuant::quantize(std::span<std::uint8_t> out, std::span<const float> in) const {
    std::ranges::transform(in, out.begin(), [this](float x) { return uniformLevel(x); });
}

void CQuant::dequantize(std::span<float> out, std::span<const std::uint8_t> in) const {
    // The middle of the step: level 128 of 256 over 0 .. 1 gives 128.5 / 256, about 0.502.
    restore(out, in, min_, [this](float level) { return (level + 0.5F) * step_ + min_; });
}

CQuant_log::CQuant_log(float min, float max, int levels, bool zeroFlag)
    : CQuant(min, max, levels, zeroFlag), floorValue_(powerOfTen(min)) {}

void CQuant_log::quantize(std::span<std::uint8_t> out, std::span<const float> in) const {
    std::ranges::transform(in, out.begin(), [this](float x) -> std::uint8_t {
        // Catches zero and negative values before the logarithm. NaN passes the comparison and
        // gets level 0 from levelOnCurve.
        return x <= floorValue_ ? 0 : uniformLevel(log10Single(x));
    });
}

void CQuant_log::dequantize(std::span<float> out, std::span<const std::uint8_t> in) const {
    // The zero flag restores level 0 to the power of ten, as min itself is an exponent. Over -9 ..
    // -1 with 256 levels the step is 0.03125, so 1e-5 is stored as 128 and comes back as
    // 10^-4.984, about 1.04e-5.
    restore(out, in, floorValue_,
            [this](double level) { return powerOfTen((level + 0.5) * step_ + min_); });
}

void CQuant_sin::quantize(std::span<std::uint8_t> out, std::span<const float> in) const {
    const auto sineSquared = [this](float x) {
        // Maps the range to angles from 0 to a quarter turn. With 4 levels over 0 .. 1, 0.4 gives
        // 36 degrees, a squared sine of 0.345 and so level 1.
        const float sine = sinSingle(kPi / (2 * (max_ - min_)) * (x - min_));
        return static_cast<float>(levels_) * (sine * sine);
    };
    std::ranges::transform(in, out.begin(), [&](float x) { return levelOnCurve(x, sineSquared); });
}

void CQuant_sin::dequantize(std::span<float> out, std::span<const std::uint8_t> in) const {
    restore(out, in, min_, [this](float level) {
        // Both directions scale by levels_ and not by stepCount(), so they must change together.
        // As level is below levels_, the root stays below 1, within the domain of the arcsine.
        // Level 1 of 4 gives the root of 0.375 and comes back as about 0.42 of the range.
        const float angle = asinSingle(std::sqrt((level + 0.5F) / static_cast<float>(levels_)));
        return angle * (2 * (max_ - min_) / kPi) + min_;
    });
}

// The coefficients solve curve(1) = 1 with slope c at 0 and slope 3a + 2b + c at 1. Slopes of 1
// and 1 give a = b = 0, a straight line; 0 and 0 give -2t³ + 3t². b_ uses a_, so a_ must stay
// declared before it.
CQuant_polynomial::CQuant_polynomial(float min, float max, int levels, bool zeroFlag,
                                     float risingAt0, float risingAt1)
    : CQuant(min, max, levels, zeroFlag),
      risingAt0_(risingAt0),
      risingAt1_(risingAt1),
      a_(risingAt0 + risingAt1 - 2),
      b_(1 - a_ - risingAt0),
      c_(risingAt0) {
    if (risingAt0 < 0 || risingAt1 < 0) {
        throw std::string("rising must be greater or equal zero");
    }
    if (turnsInsideRange()) {
        throw std::string("polynomial doesn't rise in all points between 0 and 1");
    }
}

// Looks for zeros of the slope 3at² + 2bt + c strictly inside 0 .. 1. Slopes of 4 and 4 give a =
// 6, b = -9 and zeros at 1/3 and 2/3, so the curve falls between them and is refused. Slopes of 3
// and 3 give one double zero at 0.5, which is accepted.
bool CQuant_polynomial::turnsInsideRange() const {
    const float discriminant = (2 * b_) * (2 * b_) - 12 * a_ * c_;
    // Without a cubic term the slope runs straight between two end values that are not negative,
    // so it cannot fall below 0. This also avoids dividing by zero below.
    if (a_ == 0 || discriminant < 0) {
        return false;
    }
    // Where the second derivative vanishes too, the curve only pauses.
    const auto turnsAt = [this](float t) { return 6 * a_ * t + 2 * b_ != 0 && t > 0 && t < 1; };
    const float root = std::sqrt(discriminant);
    return turnsAt((root - 2 * b_) / (6 * a_)) || turnsAt((-2 * b_ - root) / (6 * a_));
}

// Walks along the curve and notes for each level the first sample that reaches level / steps. For
// a straight line with 4 levels the entries are close to 0, 0.25, 0.5, 0.75 and 1.
CQuant_polynomial::InverseTable CQuant_polynomial::tabulateInverse() const {
    constexpr int kSamples = 1000;
    constexpr float kSampleStep = 0.001F;
    // A level that a steep curve reaches only after the last sample begins at the end of the range.
    InverseTable inverse;
    inverse.fill(1.0F);
    const int steps = stepCount();
    int level = 0;
    float t = 0;
    for (int sample = 0; sample < kSamples && level <= steps; ++sample) {
        // A sample settles at most one level, so on a steep stretch the entries lag behind the
        // curve.
        if (static_cast<float>(level) / static_cast<float>(steps) <= curve(t)) {
            inverse[level++] = t;
        }
        // The running sum carries its rounding along, and restored values depend on it. A product
        // of sample and step would round differently.
        t += kSampleStep;
    }
    return inverse;
}

void CQuant_polynomial::quantize(std::span<std::uint8_t> out, std::span<const float> in) const {
    const auto cubic = [this](float x) {
        return curve((x - min_) / (max_ - min_)) * static_cast<float>(stepCount());
    };
    std::ranges::transform(in, out.begin(), [&](float x) { return levelOnCurve(x, cubic); });
}

void CQuant_polynomial::dequantize(std::span<float> out, std::span<const std::uint8_t> in) const {
    const InverseTable inverse = tabulateInverse();
    restore(out, in, min_, [&](std::uint8_t level) {
        // restore has checked the level, so level + 1 is at most 256, the last index of the table.
        // With the zero flag the top level equals stepCount(), and the entry after it is still the
        // 1.0 of the fill.
        const float centre = inverse[level] + (inverse[level + 1] - inverse[level]) * 0.5F;
        return min_ + centre * (max_ - min_);
    });
}

// Here levels_ is the number of thresholds, while the levels run from 0 to levels_ inclusive. The
// base refuses an empty table, which lets intervalOf use front().
CQuant_Individual::CQuant_Individual(std::span<const float> thresholds, float min, float max)
    : CQuant(min, max, levelsOfTable(thresholds), false),
      thresholds_(thresholds.begin(), thresholds.end()) {}

// With thresholds 1, 2, 3 over 0 .. 4, 0.5 gives 0, 1.5 gives 1 and 2.5 gives 2. Both 3.5 and 5
// give 3, the level after the last interval.
std::uint8_t CQuant_Individual::intervalOf(float value) const {
    if (std::isnan(value) || value < min_ || value < thresholds_.front()) {
        return 0;
    }
    if (value <= max_) {
        // Nothing says that a stored table is sorted, so the first interval that fits wins.
        for (int level = 1; level < levels_; ++level) {
            if (thresholds_[level - 1] <= value && value < thresholds_[level]) {
                return static_cast<std::uint8_t>(level);
            }
        }
    }
    return static_cast<std::uint8_t>(levels_);
}

void CQuant_Individual::quantize(std::span<std::uint8_t> out, std::span<const float> in) const {
    std::ranges::transform(in, out.begin(), [this](float x) { return intervalOf(x); });
}

void CQuant_Individual::dequantize(std::span<float> out, std::span<const std::uint8_t> in) const {
    std::ranges::transform(in, out.begin(), [this](std::uint8_t level) {
        if (level == 0) {
            return min_;
        }
        // Inner levels restore to the lower end of their interval, not to its middle. A level
        // above levels_ gives max too, where the other kinds throw.
        return level < levels_ ? thresholds_[level - 1] : max_;
    });
}

// What the constructors throw passes through these factories, so callers must expect both an int
// and a std::string.
std::unique_ptr<CQuant> makeUniformQuantizer(float min, float max, int levels, bool zeroFlag) {
    return std::make_unique<CQuant>(min, max, levels, zeroFlag);
}

std::unique_ptr<CQuant> makeLogQuantizer(float min, float max, int levels, bool zeroFlag) {
    return std::make_unique<CQuant_log>(min, max, levels, zeroFlag);
}

std::unique_ptr<CQuant> makeSinQuantizer(float min, float max, int levels, bool zeroFlag) {
    return std::make_unique<CQuant_sin>(min, max, levels, zeroFlag);
}

std::unique_ptr<CQuant> makePolynomialQuantizer(float min, float max, int levels, bool zeroFlag,
                                                float risingAt0, float risingAt1) {
    return std::make_unique<CQuant_polynomial>(min, max, levels, zeroFlag, risingAt0, risingAt1);
}

std::unique_ptr<CQuant> makeIndividualQuantizer(std::span<const float> thresholds, float min,
                                                float max) {
    return std::make_unique<CQuant_Individual>(thresholds, min, max);
}

std::unique_ptr<CQuant> makeUnitQuantizer(bool zeroFlag) {
    return makeUniformQuantizer(0.0F, 1.0F, kMaxLevels, zeroFlag);
}

std::unique_ptr<CQuant> makeTenthQuantizer(bool zeroFlag) {
    return makeUniformQuantizer(0.0F, 0.1F, kMaxLevels, zeroFlag);
}

std::unique_ptr<CQuant> makeDefaultLogQuantizer(bool zeroFlag) {
    return makeLogQuantizer(-9.0F, -1.0F, kMaxLevels, zeroFlag);
}
