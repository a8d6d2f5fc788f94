#include "qelt/qelt_fingerprint/engines/acr/pitch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "qelt/qelt_fingerprint/engines/acr/entropy.h"

namespace zpsdk::acr {
namespace {

constexpr std::uint32_t kHighestPitchHz = 800;
constexpr std::uint32_t kLowestPitchHz = 70;

// How far a peak may lie from a multiple of the period, in samples.
constexpr std::int32_t kMultipleTolerance = 10;

// The third peak counts only if this much of it is less than the second.
constexpr float kThirdPeakShare = 0.8F;

constexpr std::size_t kMedianFrames = 5;

struct Peak {
    float value = -1;
    std::int32_t lag = 0;
};

// The highest peak, and those at two and three times its lag.
struct PeakSeries {
    Peak best;
    Peak second;
    Peak third;
};

std::int32_t shortestLag(const Framing& framing) {
    return static_cast<std::int32_t>(framing.sampleRate / kHighestPitchHz);
}

void addPeak(PeakSeries& series, const Peak& peak) {
    const auto liesAt = [&](std::int32_t lag) {
        return std::abs(peak.lag - lag) <= kMultipleTolerance;
    };
    if (peak.value > series.best.value) {
        series = {.best = peak};
    } else if (peak.value < 0 && series.second.value < 0) {
        series.second.value = -1;
    } else if (peak.value > series.second.value && liesAt(2 * series.best.lag)) {
        series.second = peak;
    } else if (peak.value > series.third.value && peak.value > 0 &&
               kThirdPeakShare * peak.value < series.second.value &&
               liesAt(series.best.lag + series.second.lag)) {
        series.third = peak;
    }
}

PeakSeries findPeaks(std::span<const float> correlation, std::int32_t firstLag,
                     std::int32_t lastLag) {
    PeakSeries series;
    for (std::int32_t lag = firstLag; lag <= lastLag; ++lag) {
        if (correlation[lag] > std::max(correlation[lag - 1], correlation[lag + 1])) {
            addPeak(series, {correlation[lag], lag});
        }
    }
    return series;
}

// Follows the magnitude from the best peak to `lag`, rising faster than it falls.
float envelopeAt(std::span<const float> correlation, const Peak& best, std::int32_t lag) {
    float envelope = best.value;
    for (std::int32_t i = best.lag + 1; i <= lag; ++i) {
        const float magnitude = std::abs(correlation[i]);
        envelope = envelope < magnitude ? envelope * 0.964F + magnitude * 0.036F
                                        : envelope * 0.991F + magnitude * 0.009F;
    }
    return envelope;
}

// Where the best peak is compared: at the furthest multiple that a period of its length can show,
// which for the longest periods is the last lag. 0 if there is no such place.
std::int32_t referenceLag(const PeakSeries& series, std::int32_t lastLag, const Framing& framing) {
    const std::int32_t period = series.best.lag;
    if (series.third.lag != 0) {
        return series.third.lag;
    }
    if (series.second.lag != 0 && period > lastLag / 3) {
        return series.second.lag;
    }
    const auto longestPeriod = static_cast<std::int32_t>(framing.sampleRate / kLowestPitchHz);
    return period > lastLag / 2 && period <= longestPeriod ? lastLag : 0;
}

}  // namespace

Pitch findPitch(std::span<const float> correlation, const Framing& framing) {
    const auto lastLag = static_cast<std::int32_t>(framing.frameSize / 2);
    const PeakSeries series = findPeaks(correlation, shortestLag(framing), lastLag);
    const Peak& best = series.best;

    Pitch pitch{best.lag, best.value};
    if (const std::int32_t lag = referenceLag(series, lastLag, framing); lag != 0) {
        // Only a positive peak has an envelope, and that stops short of the last lag.
        const bool enveloped = best.value > 0 && lag < lastLag;
        pitch.prominence = std::abs(best.value) -
                           (enveloped ? envelopeAt(correlation, best, lag) : correlation[lag]);
    }
    return pitch;
}

PitchTracker::PitchTracker(const RateProfile& profile)
    : profile_(profile), lags_(acr_ring_create(kMedianFrames)) {}

bool PitchTracker::follow(std::int32_t lag) {
    acr_ring_push(lags_, static_cast<float>(lag));
    const float median = medianLag();
    if (median <= static_cast<float>(shortestLag(profile_.framing))) {
        return false;
    }
    const bool moved =
        std::abs(median - previousMedian_) > static_cast<float>(profile_.pitchTolerance);
    steadyFrames_ = moved ? 1 : steadyFrames_ + 1;
    previousMedian_ = median;
    return steadyFrames_ >= profile_.musicFrames;
}

void PitchTracker::interrupt() {
    steadyFrames_ = 0;
    acr_ring_push(lags_, acr_ring_recent(lags_, 0));
}

float PitchTracker::medianLag() const {
    std::array<float, kMedianFrames> lags{};
    std::ranges::copy(lags_.data, lags.begin());
    std::ranges::sort(lags, acr_compare_descending);
    return lags[kMedianFrames / 2];
}

}  // namespace zpsdk::acr
