/*
 * Groups the onsets of the bands into numbered events, classifies each event by its loudness
 * curve, and derives from the classes how events recur. Each update pushes a hop, links its onsets
 * to events, and measures the events that have ended or reached the deadline. Everything is stored
 * in the hops of one history. Verdicts go into hops newer than the span, so they are in place by
 * the time tvr5_onset_fill reads them there.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/onset_events.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "qelt/qelt_fingerprint/engines/tvr5/event_shape.h"
#include "qelt/qelt_fingerprint/engines/tvr5/peaks.h"
#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"
#include "qelt/qelt_fingerprint/engines/tvr5/smoothing.h"

namespace zpsdk::tvr5 {
namespace {

using EventHistory = History<EventHop>;

constexpr std::size_t kNow = EventHistory::kNewest;

// An event is entered this many hops before its onset, so that its curve takes in the rise.
constexpr std::size_t kLeadHops = 2;

// An onset joins the event of one that came at most this many hops before it.
constexpr std::size_t kLinkHops = 4;

// An event that reaches back to here is measured as it stands, before it enters the span.
constexpr std::size_t kDeadline = kSpanHops;

// Smaller posteriors count as 0, so that a shape far from both classes gets neither.
constexpr float kLeastPosterior = 0.000001F;

// Searches the last hops, and of the newest one just the lower bands, which tvr5_link_onsets has
// already numbered. The first onset found will do, because onsets this close together share an
// event. Links form chains: onsets at hops 0, 4 and 8 make one event, though 8 is too far from 0.
EventId eventOfOnset(EventState& state, std::size_t band) {
    for (std::size_t time = kNow - kLinkHops; time <= kNow; ++time) {
        const std::size_t earlierBands = time < kNow ? kLoudnessBands : band;
        for (std::size_t other = 0; other < earlierBands; ++other) {
            if (state.history[time].loudness.onsets[other]) {
                // The number of an onset is stored kLeadHops before the onset itself.
                return state.history[time - kLeadHops].events[other];
            }
        }
    }
    state.open.push_back(++state.lastEvent);
    return state.lastEvent;
}

// Numbers the hop that lies kLeadHops before the newest. A band without an onset takes over its
// number from the hop before that, which the previous update filled in. The two newest hops still
// carry 0.
void tvr5_link_onsets(EventState& state) {
    const PerBand<bool>& onsets = state.history[kNow].loudness.onsets;
    const PerBand<EventId>& before = state.history[kNow - kLeadHops - 1].events;
    PerBand<EventId>& events = state.history[kNow - kLeadHops].events;
    for (std::size_t band = 0; band < kLoudnessBands; ++band) {
        events[band] = onsets[band] ? eventOfOnset(state, band) : before[band];
    }
}

bool carries(const EventHop& hop, EventId event) {
    return std::ranges::find(hop.events, event) != hop.events.end();
}

// The loudness of the bands that belong to the event, for as long as any does, between two zeros.
ValueList curveOf(const EventHistory& history, EventId event) {
    ValueList curve;
    curve.push_back(0);
    // Events count from 1, so the two hops not yet numbered can't match. That leaves hops 512 to
    // 637, or at most 126 values between the zeros.
    for (std::size_t time = kDeadline; time <= kNow; ++time) {
        const EventHop& hop = history[time];
        if (carries(hop, event)) {
            float level = 0;
            for (std::size_t band = 0; band < kLoudnessBands; ++band) {
                level += hop.events[band] == event ? hop.loudness.levels[band] : 0;
            }
            curve.push_back(level);
        }
    }
    curve.push_back(0);
    return curve;
}

Verdict judge(Values curve) {
    const Posteriors posteriors =
        tvr5_event_classify(tvr5_event_shape(curve, tvr5_event_segment(curve)));
    const float first = posteriors.first < kLeastPosterior ? 0 : posteriors.first;
    const float second = posteriors.second < kLeastPosterior ? 0 : posteriors.second;
    if (first == 0 && second == 0) {
        // Hops without a verdict have this class too, so the event doesn't show in the sequence of
        // classes.
        return {EventClass::none, 0, 1};
    }
    // The larger posterior is above 0 here and can divide. Posteriors of 0.2 and 0.8 give the
    // second class, with a posterior of 0.2 and a confidence of 0.25.
    return first >= second ? Verdict{EventClass::first, first, second / first}
                           : Verdict{EventClass::second, first, first / second};
}

// The event must still be carried somewhere from kDeadline on, or there would be no start to
// average. Bands that start at 600 and 604 each get the verdict there, and the event as a whole
// gets it at 602.
void tvr5_measure_event(EventHistory& history, EventId event) {
    const Verdict verdict = judge(curveOf(history, event));
    BoundedList<float, kLoudnessBands> starts;
    for (std::size_t band = 0; band < kLoudnessBands; ++band) {
        for (std::size_t time = kDeadline; time <= kNow; ++time) {
            if (history[time].events[band] == event) {
                history[time].bandVerdicts[band] = verdict;
                starts.push_back(static_cast<float>(time));
                break;
            }
        }
    }
    history[static_cast<std::size_t>(nearestInteger(tvr5_mean(starts)))].verdict = verdict;
}

// An event is measured once, when no band carries it any more or when it reaches kDeadline. The
// history moves one hop per update, so an event entered at 637 is at 512 after 125 more, the last
// moment before the span takes it in.
void tvr5_measure_events(EventState& state) {
    EventHistory& history = state.history;
    OpenEvents stillOpen{};
    for (const EventId event : state.open) {
        if (carries(history[kNow - kLeadHops], event) && !carries(history[kDeadline], event)) {
            stillOpen.push_back(event);
        } else {
            tvr5_measure_event(history, event);
        }
    }
    state.open = stillOpen;
}

// How often each distance occurs between two events of a class, per event.
SpanValues tvr5_lag_histogram(const SpanValues& classes, EventClass kind) {
    BoundedList<std::size_t, kSpanHops> times;
    for (std::size_t time = 0; time < kSpanHops; ++time) {
        if (classes[time] == static_cast<float>(kind)) {
            times.push_back(time);
        }
    }
    SpanValues histogram{};
    for (std::size_t later = 1; later < times.size(); ++later) {
        for (std::size_t earlier = 0; earlier < later; ++earlier) {
            histogram[times[later] - times[earlier]] += 1 / static_cast<float>(times.size());
        }
    }
    return histogram;
}

struct Periodicity {
    float strength = 0;
    float lag = 0;  // in hops, plus one
};

Periodicity periodicityOf(const SpanValues& classes, EventClass kind) {
    constexpr std::size_t kRhythmTaps = 15;
    constexpr std::size_t kDelayHops = kRhythmTaps / 2;
    constexpr std::size_t kPeakWidth = 8;
    constexpr std::size_t kLongestLag = kSpanHops - 1;
    constexpr float kBonusOfShortLags = 0.0001F;
    // This is more than the largest bonus, so a histogram of zeros yields no periodicity.
    constexpr float kLeastStrength = 0.001F;

    SpanValues filtered;
    tvr5_fir(hannTaps<kRhythmTaps>(), tvr5_lag_histogram(classes, kind), filtered);
    Periodicity best;
    for (const Peak& peak : tvr5_peak_analysis(filtered, kPeakWidth, kLowestFloor)) {
        // The bonus shrinks to 0 at the longest lag, so the shorter of two equally strong lags
        // wins.
        const float strength = peak.value + static_cast<float>(kLongestLag - peak.index) *
                                                kBonusOfShortLags / kLongestLag;
        if (strength > std::max(best.strength, kLeastStrength)) {
            // The filter delays peaks by 7 hops: index 107 means a distance of 100 and a lag of
            // 101. The subtraction is in float because an unsigned one would wrap for the first
            // few indices.
            best = {strength, static_cast<float>(peak.index + 1) - kDelayHops};
        }
    }
    return best;
}

struct ModulationEnergy {
    float halfMean = 0;
    float slowDb = 0;  // 1 to 3 Hz
    float fastDb = 0;  // 3 to 15 Hz
};

ModulationEnergy tvr5_modulation_energy(const SpanValues& values, const RealFft<kSpanHops>& fft) {
    constexpr float kTiny = 1e-10F;
    SpanValues pairs = fft.tvr5_fft_real(values);
    for (float& part : pairs) {
        part /= kSpanHops;
    }
    // This comes before the loop, so the total includes the halved value.
    pairs[0] /= 2;

    float total = 0;
    float slow = 0;
    float fast = 0;
    for (std::size_t k = 0; k < kSpanHops / 2; ++k) {
        const float magnitude =
            std::sqrt(pairs[2 * k] * pairs[2 * k] + pairs[2 * k + 1] * pairs[2 * k + 1]);
        const float hertz = static_cast<float>(k) * kHopsPerSecond / kSpanHops;
        total += magnitude;
        if (hertz > 1 && hertz < 15) {
            (hertz < 3 ? slow : fast) += magnitude * magnitude;
        }
    }
    // Dividing by the squared total takes out the scale. For a sequence of zeros, kTiny prevents a
    // division by 0 and keeps 0 from decibels.
    const float norm = total * total + kTiny;
    return {pairs[0], decibels(slow / norm + kTiny), decibels(fast / norm + kTiny)};
}

BandFeatures featuresOfBand(const EventHistory& history, std::size_t band,
                            const RealFft<kSpanHops>& fft) {
    const SpanValues classes =
        history.span([band](const EventHop& hop) { return hop.bandVerdicts[band].eventClass; });
    const ValueList posteriors = wherePositive(classes, history.span([band](const EventHop& hop) {
        return hop.bandVerdicts[band].posterior;
    }));
    if (posteriors.empty()) {
        // A band without classified events still enters the mean and deviation over the bands, as
        // zeros.
        return {};
    }
    const Periodicity first = periodicityOf(classes, EventClass::first);
    const Periodicity second = periodicityOf(classes, EventClass::second);
    // The input is the class numbers themselves, so an event of the second class weighs twice one
    // of the first.
    const ModulationEnergy modulation = tvr5_modulation_energy(classes, fft);
    return {tvr5_share_of_ones(classes),
            tvr5_median(posteriors),
            first.strength,
            first.lag,
            modulation.halfMean,
            modulation.slowDb,
            modulation.fastDb,
            second.strength,
            second.lag};
}

}  // namespace

void tvr5_onset_update(const Loudness& loudness, EventState& state) {
    // The push comes first because the next steps count from the newest hop. It also resets the
    // event numbers and verdicts of the slot it reuses.
    state.history.push({.loudness = loudness});
    tvr5_link_onsets(state);
    tvr5_measure_events(state);
}

EventFeatures tvr5_onset_fill(const EventState& state, const RealFft<kSpanHops>& fft) {
    const auto ofEvents = [&](auto field) {
        return state.history.span([field](const EventHop& hop) { return hop.verdict.*field; });
    };
    // These verdicts count an event once, whereas bandVerdicts count it in each band that it
    // covers.
    const SpanValues classes = ofEvents(&Verdict::eventClass);
    EventFeatures features{
        .shareOfFirstClass = tvr5_share_of_ones(classes),
        .medianPosterior = tvr5_median(wherePositive(classes, ofEvents(&Verdict::posterior))),
        .medianConfidence = tvr5_median(wherePositive(classes, ofEvents(&Verdict::confidence))),
    };

    PerBand<BandFeatures> bands;
    for (std::size_t band = 0; band < kLoudnessBands; ++band) {
        bands[band] = featuresOfBand(state.history, band, fft);
    }
    for (std::size_t k = 0; k < kFeaturesPerBand; ++k) {
        const PerBand<float> values{bands[0][k], bands[1][k], bands[2][k], bands[3][k]};
        features.meanOverBands[k] = tvr5_mean(values);
        features.deviationOverBands[k] = tvr5_std(values);
    }
    return features;
}

}  // namespace zpsdk::tvr5
