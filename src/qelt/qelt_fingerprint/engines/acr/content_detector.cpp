/*
 * Passes each frame to the energy detector and, if there is a timbre check, holds a reported gap
 * until the sound on its two sides can be compared. Each frame's cepstrum is kept in a ring
 * indexed by frame number, from which the two segments are copied: the one before the gap when it
 * is reported, the one after it when enough frames have followed. The verdict falls on one exact
 * frame, so the frames must come in order and without omissions.
 */
#include "qelt/qelt_fingerprint/engines/acr/content_detector.h"

#include <algorithm>

namespace zpsdk::acr {
namespace {

// More than covers the time that the energy detector takes to report a gap.
constexpr float kSpareHistorySeconds = 5;

std::int64_t framesIn(float seconds) {
    constexpr float kFramesPerSecond = float{kCdFraming.sampleRate} / kCdFraming.hopSize();
    return static_cast<std::int64_t>(kFramesPerSecond * seconds);
}

}  // namespace

TimbreCheck::TimbreCheck(const ContentParameters& parameters)
    : beforeFrames_(framesIn(parameters.beforeSeconds)),
      afterFrames_(framesIn(parameters.afterSeconds)),
      longestGapFrames_(framesIn(parameters.longestGapSeconds)),
      relevance_(parameters.relevance),
      threshold_(parameters.threshold),
      history_(beforeFrames_ + longestGapFrames_ + afterFrames_ + framesIn(kSpareHistorySeconds)),
      before_(beforeFrames_),
      after_(afterFrames_) {}

// The cepstrum is stored before anything else because the segment after a gap ends with this very
// frame.
Detection TimbreCheck::run(std::span<const float> spectrum, const Detection& gap) {
    historyAt(gap.frame) = analyzer_.analyze(spectrum);

    // A gap of the longest length or more passes at once, without a comparison and without
    // becoming pending.
    if (gap.detected && !pending_) {
        if (gap.endFrame - gap.startFrame >= longestGapFrames_) {
            return gap;
        }
        // Both ends are included, so this is exactly beforeFrames_ frames, the last being the one
        // where the gap starts.
        copyHistory(gap.startFrame - beforeFrames_ + 1, gap.startFrame, before_);
        pending_ = gap;
    }
    // Being a test for equality, this needs a report that comes no later than afterFrames_ after
    // the gap's end. With kContentChangeParameters the report lags by about a quarter of a second
    // and the wait is 2 seconds.
    if (pending_ && gap.frame == pending_->endFrame + afterFrames_) {
        const Detection change{true, gap.frame, pending_->startFrame, pending_->endFrame};
        pending_.reset();
        copyHistory(change.endFrame + 1, gap.frame, after_);
        if (score() > threshold_) {
            return change;
        }
    }
    return {.frame = gap.frame};
}

// A frame stays readable until the ring has gone round once. The number must not be negative, as
// the remainder would be negative too.
Cepstrum& TimbreCheck::historyAt(std::int64_t frame) {
    return history_[frame % std::ssize(history_)];
}

// Early in a stream, a segment is only as long as the audio so far allows.
void TimbreCheck::copyHistory(std::int64_t firstFrame, std::int64_t lastFrame,
                              HostVector<Cepstrum>& segment) {
    segment.clear();
    for (auto frame = std::max<std::int64_t>(firstFrame, 0); frame <= lastFrame; ++frame) {
        segment.push_back(historyAt(frame));
    }
}

// How much better each side is explained by the model adapted to it than by the other side's.
float TimbreCheck::score() const {
    // Both models start from the same mixture, so equal sides score 0. If the first side fits its
    // own means at -50 and the other's at -51, and the second at -48 and -49, the score is 1 + 1 =
    // 2, which passes a threshold of 1.7.
    const PerCoefficient meansBefore = acr_gmm_adapt_means(mixture_, before_, relevance_);
    const PerCoefficient meansAfter = acr_gmm_adapt_means(mixture_, after_, relevance_);
    const auto fit = [this](const HostVector<Cepstrum>& segment, const PerCoefficient& means) {
        return acr_gmm_average_loglik(mixture_, means, segment);
    };
    return (fit(before_, meansBefore) - fit(before_, meansAfter)) +
           (fit(after_, meansAfter) - fit(after_, meansBefore));
}

AcrContentDetector acr_content_detector_create(const Framing& framing,
                                               const ContentParameters& parameters) {
    const bool checked = parameters.useModel && framing.sampleRate == kCdFraming.sampleRate;
    return {acr_energy_detector_create(framing, parameters.energy),
            checked ? makeHost<TimbreCheck>(parameters) : nullptr};
}

Detection acr_content_detector_run(AcrContentDetector& detector, std::span<const float> samples,
                                   std::span<const float> spectrum) {
    // Only the Detection part is kept, so from here on a rise is treated like a gap.
    const Detection gap = acr_energy_detector_run(detector.energy, samples);
    return detector.timbre != nullptr ? detector.timbre->run(spectrum, gap) : gap;
}

}  // namespace zpsdk::acr
