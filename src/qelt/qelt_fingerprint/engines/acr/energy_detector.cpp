/*
 * Turns each frame into a smoothed log level, compares it with a slowly forgetting mean and
 * deviation, and adds up evidence for a gap and for a rise. Evidence over its threshold opens a
 * gap or reports a rise; an open gap is reported only once it closes. All state lives in the
 * detector passed in, and its frame counter moves once per run, so each stream needs its own
 * detector and its frames in order.
 */
#include "qelt/qelt_fingerprint/engines/acr/energy_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "platform/elementary.h"
#include "platform/float_mode.h"
#include "platform/ipp.h"

namespace zpsdk::acr {
namespace {

// The level is 0 for silence and 1 at full scale, and logarithmic over the top 60 dB.
constexpr float kLevelRange = 1e6F;
// Keeps the slope finite when the level does not vary at all, since the slope divides by the
// squared deviation.
constexpr float kLeastDeviation = 1e-7F;

// The smoothed level of one frame, and what it is tested against.
struct Statistics {
    float level;
    float mean;
    float deviation;
    float shift;
    float slope;  // turns a distance in level into evidence
};

// A Hann window without its two zeros, whose sum is 1.
void makeSmoothingWindow(std::span<float> window) {
    // For three weights the period is 4 and the angles are 90, 180 and 270 degrees: 0.5, 1 and
    // 0.5, which become 0.25, 0.5 and 0.25.
    const auto period = static_cast<double>(window.size() + 1);
    for (std::size_t i = 0; i < window.size(); ++i) {
        const double angle = 2 * std::numbers::pi * static_cast<double>(i + 1) / period;
        window[i] = static_cast<float>((1 - platform::cos(angle)) / 2);
    }
    const float sum = std::accumulate(window.begin(), window.end(), 0.0F);
    for (float& weight : window) {
        weight /= sum;
    }
}

float smoothedLevel(AcrEnergyDetector& detector, std::span<const float> samples) {
    const float energy = platform::ippsDotProd_32f(samples, samples);
    const auto count = static_cast<float>(samples.size());
    // A mean energy of 0.001, 30 dB below full scale, gives log(1001) / log(1000001), about 0.5.
    // The samples must not be empty, as their count is the divisor.
    acr_ring_push(detector.levels,
                  platform::log(1 + kLevelRange * energy / count) / platform::log(1 + kLevelRange));

    // The window is symmetric, so the result lags by half its length, which detectionSince takes
    // off again.
    float level = 0;
    for (std::size_t age = 0; age < detector.smoothingWindow.size(); ++age) {
        level += acr_ring_recent(detector.levels, age) * detector.smoothingWindow[age];
    }
    return level;
}

Statistics updateStatistics(AcrEnergyDetector& detector, float level) {
    const auto update = [kept = detector.forgetting](float& sum, float value) {
        sum = kept * sum + (1 - kept) * value;
    };
    update(detector.levelSum, level);
    update(detector.squareSum, level * level);
    // This sum takes in a constant 1 and so holds the total weight given so far. Dividing by it
    // makes the averages right from the first frame, where the mean equals the level; without it
    // they would start near 0.
    update(detector.weightSum, 1);

    const EnergyParameters& parameters = detector.parameters;
    const float mean = detector.levelSum / detector.weightSum;
    // Rounding can push this slightly below 0 for a steady level, so it is clamped before the root
    // is taken.
    const float variance = detector.squareSum / detector.weightSum - mean * mean;
    const float deviation = std::max(std::sqrt(std::max(variance, 0.0F)), kLeastDeviation);
    const float shift = parameters.deviationWeight * deviation + parameters.meanWeight * mean +
                        parameters.constantShift;
    // With a deviation of 0.1 and the weights of kContentChangeParameters, the shift is 0.02 +
    // 0.01 = 0.03 and the slope 0.06 / 0.01 = 6.
    return {level, mean, deviation, shift, 2 * shift / (deviation * deviation)};
}

// The floor at 0 stops a long ordinary stretch from building up a debt that would delay the next
// event.
void addEvidence(float& evidence, float amount) {
    evidence = std::max(0.0F, evidence + amount);
}

// From `startFrame` to now, less the delay of the smoothing.
Detection detectionSince(const AcrEnergyDetector& detector, std::int64_t startFrame) {
    const std::int64_t delay = (std::ssize(detector.smoothingWindow) - 1) / 2;
    return {true, detector.frame, std::max<std::int64_t>(startFrame - delay, 0),
            std::max<std::int64_t>(detector.frame - delay, 0)};
}

// True once for each rise.
bool riseBegins(AcrEnergyDetector& detector) {
    // Evidence has to fall all the way back to 0 before another rise can be reported. Dipping
    // below the threshold and crossing it again is still the same rise.
    if (detector.riseEvidence <= 0) {
        detector.rising = false;
    }
    if (detector.rising) {
        return false;
    }
    detector.rising = detector.riseEvidence > detector.parameters.riseThreshold;
    return detector.rising;
}

void openGap(AcrEnergyDetector& detector, const Statistics& now) {
    const EnergyParameters& parameters = detector.parameters;
    // This works out as mean - shift + 2 x constantShift. For a mean of 0.5, a deviation of 0.1
    // and the weights of kContentChangeParameters it is 0.5 - 0.04 + 0.03 = 0.49, and levels above
    // that speak for the end of the gap.
    const float reference = (1 - 2 * parameters.meanWeight) * now.mean -
                            2 * parameters.deviationWeight * now.deviation + now.shift;
    detector.gap = {true, detector.frame, reference, now.slope};
}

// True if the open gap closes now and was long enough to count.
bool longGapEnds(AcrEnergyDetector& detector, float level) {
    AcrEnergyDetector::Gap& gap = detector.gap;
    addEvidence(gap.endEvidence, (level - gap.reference) * gap.slope);
    const std::int64_t length = detector.frame - gap.startFrame;
    if (gap.endEvidence <= detector.parameters.gapEndThreshold && length <= detector.maxGapFrames) {
        return false;
    }
    gap.open = false;
    // Evidence gathered during the gap would otherwise still be over the threshold and could open
    // a new gap on the next frame.
    detector.gapEvidence = 0;
    return length > detector.minGapFrames;
}

}  // namespace

AcrEnergyDetector acr_energy_detector_create(const Framing& framing,
                                             const EnergyParameters& parameters) {
    const auto framesPerSecond = static_cast<float>(framing.framesPerSecond());
    // The two frames taken off stand for the zeros at the ends of a Hann window: 20 frames give 18
    // weights. The size is unsigned, so the smoothing time has to span at least three frames.
    const auto windowSize =
        static_cast<std::size_t>(framesPerSecond * parameters.smoothingSeconds) - 2;
    AcrEnergyDetector detector{
        .parameters = parameters,
        .minGapFrames = static_cast<std::int64_t>(framesPerSecond * parameters.minGapSeconds),
        .maxGapFrames = static_cast<std::int64_t>(framesPerSecond * parameters.maxGapSeconds),
        .smoothingWindow = HostVector<float>(windowSize),
        .levels = acr_ring_create(windowSize),
    };

    const platform::FloatModeGuard floatMode;
    // At 40 frames per second and a half-life of 5 seconds this is the 200th root of 0.5, about
    // 0.9965.
    detector.forgetting = platform::pow(0.5F, 1 / (framesPerSecond * parameters.halfLifeSeconds));
    makeSmoothingWindow(detector.smoothingWindow);
    return detector;
}

EnergyDetection acr_energy_detector_run(AcrEnergyDetector& detector,
                                        std::span<const float> samples) {
    const Statistics now = updateStatistics(detector, smoothedLevel(detector, samples));
    // Only a level below mean - shift adds to the gap, and only one above mean + shift to the
    // rise. With a mean of 0.5, a shift of 0.03 and a slope of 6, a level of 0.3 adds 1.02 here
    // and takes 1.38 from the rise.
    addEvidence(detector.gapEvidence, (now.level - now.mean + now.shift) * -now.slope);
    addEvidence(detector.riseEvidence, (now.level - now.mean - now.shift) * now.slope);

    EnergyDetection result{{.frame = detector.frame}};
    if (riseBegins(detector)) {
        // The start of a rise is not measured, so it is set minGapFrames back.
        result = {detectionSince(detector, detector.frame - detector.minGapFrames)};
        result.rose = true;
    } else if (!detector.gap.open && detector.gapEvidence > detector.parameters.gapThreshold) {
        openGap(detector, now);
    }
    if (detector.gap.open && longGapEnds(detector, now.level)) {
        // Replaces the whole result, so if a rise begins on the same frame, only the gap is
        // reported and `rose` is false.
        result = {detectionSince(detector, detector.gap.startFrame)};
        result.gapEnded = true;
    }
    ++detector.frame;
    return result;
}

}  // namespace zpsdk::acr
