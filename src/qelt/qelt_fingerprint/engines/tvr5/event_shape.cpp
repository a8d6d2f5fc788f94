#include "qelt/qelt_fingerprint/engines/tvr5/event_shape.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "qelt/qelt_fingerprint/engines/tvr5/peaks.h"
#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"

namespace zpsdk::tvr5 {
namespace {

constexpr EventShape kShapeNormalisers{19.735338F, 0.020927936F, 0.07071225F, 0.18700564F};

struct GaussianClass {
    float logWeight;
    EventShape mean;
    std::array<EventShape, 4> precision;
};

constexpr GaussianClass kFirstClass{
    1.3298769F,
    {0.9131212F, -1.9518156F, 5.9425383F, 3.7997518F},
    {{
        {15.7967F, -5.36381F, 2.43025F, -4.208F},
        {-5.36381F, 4.57772F, 0.043674F, 0.378412F},
        {2.43025F, 0.043674F, 2.23881F, -1.51397F},
        {-4.208F, 0.378412F, -1.51397F, 2.52671F},
    }},
};

constexpr GaussianClass kSecondClass{
    0.49147713F,
    {1.478405F, -0.65427893F, 6.7708178F, 3.2847743F},
    {{
        {1.51988F, -1.00997F, 0.96559F, -2.54585F},
        {-1.00997F, 3.06346F, -0.194276F, 1.77031F},
        {0.96559F, -0.194276F, 2.39464F, -2.95743F},
        {-2.54585F, 1.77031F, -2.95743F, 7.07994F},
    }},
};

// Peaks below this share of the maximum don't count.
constexpr float kPeakFloor = 0.1F;

// The positions from `begin` up to but not including `end`.
struct Range {
    [[nodiscard]] Values of(Values values) const { return values.subspan(begin, end - begin); }

    std::size_t begin;
    std::size_t end;
};

struct Curve {
    Values level;
    Values slope;
};

enum class Edge { attack, decay };

const Peak& highest(const PeakList& peaks) {
    return *std::ranges::max_element(peaks, {}, &Peak::value);
}

// The index of the steepest peak before the first level peak that reaches the threshold (attack),
// or after the last one (decay). Failing that, of the steepest of all. The threshold is no higher
// than the highest level peak, and a fall counts as positive.
std::size_t tvr5_select_slope_peak(float threshold, const PeakList& levelPeaks,
                                   const PeakList& slopePeaks, Edge edge) {
    std::size_t first = highest(levelPeaks).index;
    std::size_t last = first;
    for (const Peak& peak : levelPeaks) {
        if (peak.value >= threshold) {
            first = std::min(first, peak.index);
            last = std::max(last, peak.index);
        }
    }
    PeakList outside;
    for (const Peak& peak : slopePeaks) {
        if (edge == Edge::attack ? peak.index <= first : peak.index >= last) {
            outside.push_back(peak);
        }
    }
    return highest(outside.empty() ? slopePeaks : outside).index;
}

// A corner of the curve is where it is level, at its foot or on its top.
enum class Height { foot, top };
enum class Pick { first, last };

struct CornerRule {
    Pick pick;
    Height height;
    float level;     // at most this at the foot, and at least this on the top
    float flatness;  // the steepest slope that counts as level
};

// If no position is both level and at the right height, a level one will do, then one at the right
// height, and then the lowest or the highest.
std::size_t findCorner(const Curve& curve, Range range, const CornerRule& rule) {
    const bool top = rule.height == Height::top;
    std::size_t corner = range.begin;
    int bestFit = 0;
    for (std::size_t u = range.begin; u < range.end; ++u) {
        const bool flat = curve.slope[u] <= rule.flatness;
        const bool atHeight = top ? curve.level[u] >= rule.level : curve.level[u] <= rule.level;
        const int fit = (flat ? 2 : 0) + (atHeight ? 1 : 0);
        if (fit > bestFit || (fit == bestFit && rule.pick == Pick::last)) {
            corner = u;
            bestFit = fit;
        }
    }
    if (bestFit > 0) {
        return corner;
    }
    const Values levels = range.of(curve.level);
    const auto extreme = top ? std::ranges::max_element(levels) : std::ranges::min_element(levels);
    return range.begin + static_cast<std::size_t>(extreme - levels.begin());
}

Range findAttack(const Curve& curve) {
    const std::size_t end = (3 * curve.level.size() + 2) / 4;
    const auto peaksOf = [end](Values values) {
        return tvr5_peak_analysis(values.first(end), 1,
                                  kPeakFloor * std::ranges::max(values.first(end)));
    };
    const PeakList levelPeaks = peaksOf(curve.level);
    const PeakList risePeaks = peaksOf(curve.slope);
    const float level = highest(levelPeaks).value;
    const float rise = highest(risePeaks).value;
    const std::size_t steepest =
        tvr5_select_slope_peak(0.04F * level, levelPeaks, risePeaks, Edge::attack);
    return {
        findCorner(curve, {0, steepest}, {Pick::last, Height::foot, 0.16F * level, 0.01F * rise}),
        findCorner(curve, {steepest + 1, end},
                   {Pick::first, Height::top, 0.57F * level, 0.12F * rise}),
    };
}

// The slope of this curve is that of its fall. The positions count from its start.
Range findDecay(const Curve& curve) {
    const std::size_t size = curve.level.size();
    const PeakList levelPeaks =
        tvr5_peak_analysis(curve.level, 1, kPeakFloor * std::ranges::max(curve.level));
    const PeakList fallPeaks =
        tvr5_peak_analysis(curve.slope, 1, kPeakFloor * std::ranges::min(curve.slope));
    const float level = highest(levelPeaks).value;
    const float fall = highest(fallPeaks).value;
    const std::size_t steepest =
        tvr5_select_slope_peak(0.02F * level, levelPeaks, fallPeaks, Edge::decay);
    return {
        findCorner(curve, {0, steepest}, {Pick::last, Height::top, 0.15F * level, 0.49F * fall}),
        findCorner(curve, {std::min(steepest + 1, size - 1), size},
                   {Pick::first, Height::foot, 0.03F * level, 0.01F * fall}),
    };
}

float likelihood(const GaussianClass& model, const EventShape& shape) {
    EventShape offset;
    std::ranges::transform(shape, model.mean, offset.begin(), std::minus{});
    float distance = 0;
    for (std::size_t row = 0; row < offset.size(); ++row) {
        distance += offset[row] * std::inner_product(offset.begin(), offset.end(),
                                                     model.precision[row].begin(), 0.0F);
    }
    return exponential(model.logWeight - 0.5F * distance);
}

}  // namespace

EventSegments tvr5_event_segment(Values curve) {
    const std::size_t size = curve.size();
    SpanValues rise{};
    SpanValues fall{};
    for (std::size_t i = 1; i < size; ++i) {
        rise[i] = curve[i] - curve[i - 1];
        fall[i] = -rise[i];
    }

    const Range attack = findAttack({curve, rise});
    const Range rest{std::max((size + 2) / 4 - 1, attack.end), size};
    const Range decay = findDecay({rest.of(curve), rest.of(fall)});

    // An attack that had all but arrived one hop earlier ends there.
    const float top = curve[attack.end];
    const float before = curve[attack.end - 1];
    const bool arrived = 0.9F * top <= before && before <= 1.5F * top;
    return {attack.begin, arrived ? attack.end - 1 : attack.end, rest.begin + decay.begin,
            rest.begin + decay.end};
}

EventShape tvr5_event_shape(Values curve, const EventSegments& segments) {
    const auto [attackStart, attackEnd, decayStart, decayEnd] = segments;
    const auto [least, most] = std::ranges::minmax(Range{attackStart, decayEnd + 1}.of(curve));
    const float range = most == least ? kEpsilon : most - least;
    const auto duration = static_cast<float>(decayStart - attackEnd);
    const float slope = (curve[decayStart] - curve[attackEnd]) / std::max(duration, 1.0F) / range;
    const float attackMean = tvr5_mean(Range{attackStart, attackEnd + 1}.of(curve)) / range;
    const float sustainMean = tvr5_mean(Range{attackEnd, decayStart + 1}.of(curve)) / range;

    EventShape shape{duration, slope, attackMean, sustainMean == 0 ? 0 : attackMean / sustainMean};
    std::ranges::transform(shape, kShapeNormalisers, shape.begin(), std::divides{});
    return shape;
}

Posteriors tvr5_event_classify(const EventShape& shape) {
    constexpr float kLikelihoodOfNeither = 1e-20F;
    const float first = likelihood(kFirstClass, shape);
    const float second = likelihood(kSecondClass, shape);
    const float total = first + second + kLikelihoodOfNeither;
    return {first / total, second / total};
}

}  // namespace zpsdk::tvr5
