/*
 * Classifies a stream from pieces of audio that needn't match its frames. Each piece is mixed to
 * mono and filtered into the second half of a frame. When that is full, the spectrum is taken, the
 * detectors that are switched on run, and the frame is classified; its second half then becomes
 * the first half of the next. Transitions are reported per call, while the class, ratios and quiet
 * figures draw on state that outlives it. The free functions at the end check the arguments, and
 * create and destroy the classifier.
 */
#include "qelt/qelt_fingerprint/engines/acr/classifier.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/engines/acr/content_detector.h"
#include "qelt/qelt_fingerprint/engines/acr/frame_classifier.h"
#include "qelt/qelt_fingerprint/engines/acr/prefilter.h"

namespace zpsdk::acr {
namespace {

// Only the low 16 bits hold the channel count: 0x00030002 counts as 2 channels.
constexpr std::uint32_t kChannelCountMask = 0xffff;

// The result points into kRateProfiles and must not be freed. It is null for a rate without a
// profile.
const RateProfile* profileOf(std::uint32_t sampleRate) {
    const auto rateOf = [](const RateProfile& profile) { return profile.framing.sampleRate; };
    const auto* found = std::ranges::find(kRateProfiles, sampleRate, rateOf);
    return found != kRateProfiles.end() ? found : nullptr;
}

// Run at the start of each call. A detector that is off, or gets no full frame, leaves these
// values in the result.
void clearTransitions(AcrResult& result) {
    result.channelChanged = 0;
    result.contentChanged = 0;
    result.channelChange = {kNoTime, kNoTime, kNoTime};
    result.contentChange = {kNoTime, kNoTime, kNoTime};
}

}  // namespace

class AcrClassifier {
public:
    AcrClassifier(const AcrSettings& settings, const RateProfile& profile)
        : settings_(settings),
          framing_(profile.framing),
          prefilter_(acr_prefilter_create(framing_.sampleRate)),
          rawFrame_(framing_.frameSize),
          filteredFrame_(framing_.frameSize),
          spectrum_(framing_.frameSize),
          frames_(profile) {}

    // Apart from the constructor, so that acr_create can tell a failure here from one to allocate
    // the classifier itself.
    void setUpDetectors() {
        channelDetector_ = acr_energy_detector_create(framing_, kChannelChangeParameters);
        contentDetector_ = acr_content_detector_create(framing_, kContentChangeParameters);
    }

    // Both detectors exist whether watched or not. One that is off sees no frames, so it doesn't
    // advance with the stream meanwhile.
    void watchChannel(bool on) { watchesChannel_ = on; }
    void watchContent(bool on) { watchesContent_ = on; }
    [[nodiscard]] std::uint32_t hopSize() const { return framing_.hopSize(); }

    AcrStatus process(ByteSpan data, AcrResult& result);

private:
    // The bytes of one sample for every channel, 4 for 16-bit stereo.
    [[nodiscard]] std::size_t bytesPerInstant() const {
        return std::size_t{bytesPerSample(settings_.sampleCode)} * settings_.channels;
    }

    ByteSpan fillFrame(ByteSpan data);
    FrameSummary processFrame(AcrResult& result);
    void record(const Detection& detection, std::uint32_t& changed, TransitionTimes& times) const;
    void advanceFrame();

    AcrSettings settings_;
    // Declared ahead of the buffers, the prefilter and the spectrum, which are built from it.
    Framing framing_;
    AcrPrefilter prefilter_;

    // The previous hop, then the one being filled.
    HostVector<float> rawFrame_;
    HostVector<float> filteredFrame_;
    std::size_t filled_ = 0;  // samples of the second hop

    SpectrumAnalyzer spectrum_;
    FrameClassifier frames_;
    AcrEnergyDetector channelDetector_{};
    AcrContentDetector contentDetector_{};
    bool watchesChannel_ = false;
    bool watchesContent_ = false;
};

AcrStatus AcrClassifier::process(ByteSpan data, AcrResult& result) {
    // Refused before anything changes, so the result keeps what the caller had in it.
    if (data.size() > settings_.bytesPerSecond) {
        return AcrStatus::refused;
    }
    const platform::FloatModeGuard floatMode;
    clearTransitions(result);

    AcrStatus status = AcrStatus::noFrame;
    // Starts from the last known class, so that a call too short to complete a frame still reports
    // one.
    FrameSummary newest{.audioClass = frames_.newestClass()};
    // Each round takes at least one instant, because a full hop is always cleared before the next
    // round. Bytes at the end that don't make up an instant are not kept for the next call, so
    // callers should pass whole instants.
    while (data.size() >= bytesPerInstant()) {
        data = fillFrame(data);
        if (filled_ == hopSize()) {
            newest = processFrame(result);
            advanceFrame();
            status = AcrStatus::ok;
        }
    }

    result.quietShare = frames_.quietShare();
    result.quietRunSeconds = frames_.quietRunSeconds();
    result.ratios = frames_.ratios();
    result.audioClass = streamClassOf(result.ratios, newest);
    return status;
}

// Returns the data for which the frame had no room.
ByteSpan AcrClassifier::fillFrame(ByteSpan data) {
    // With a hop of 512 of which 500 are filled, 100 instants are split: 12 complete the hop and
    // 88 are returned for the next frame.
    const std::size_t count = std::min(data.size() / bytesPerInstant(), hopSize() - filled_);
    const std::span<float> raw = std::span(rawFrame_).subspan(hopSize() + filled_, count);
    const std::span<float> filtered = std::span(filteredFrame_).subspan(hopSize() + filled_, count);
    mixToMono(data, settings_.sampleCode, settings_.channels, raw);
    // Each sample goes through the filter once and in order. Its filtered value is carried over to
    // the next frame, not worked out again.
    acr_prefilter_run(prefilter_, raw, filtered);
    filled_ += count;
    return data.subspan(count * bytesPerInstant());
}

FrameSummary AcrClassifier::processFrame(AcrResult& result) {
    // The spectrum is taken from the unfiltered frame, while the detectors and the classifier get
    // filtered samples beside it.
    const std::span<const float> spectrum = spectrum_.analyze(rawFrame_);
    if (watchesChannel_) {
        record(acr_energy_detector_run(channelDetector_, filteredFrame_), result.channelChanged,
               result.channelChange);
    }
    if (watchesContent_) {
        record(acr_content_detector_run(contentDetector_, filteredFrame_, spectrum),
               result.contentChanged, result.contentChange);
    }
    // Only the new hop is passed, since the one before it was already classified with the last
    // frame.
    return frames_.classify(std::span(filteredFrame_).last(hopSize()), spectrum);
}

// A transition stays in the result when later frames of the same call find none.
void AcrClassifier::record(const Detection& detection, std::uint32_t& changed,
                           TransitionTimes& times) const {
    // Set for every frame, found or not, so it ends up as the time of the newest one the detector
    // saw.
    times.lastFrame = framing_.seconds(detection.frame);
    if (detection.detected) {
        changed = 1;
        times.start = framing_.seconds(detection.startFrame);
        times.end = framing_.seconds(detection.endFrame);
    }
}

void AcrClassifier::advanceFrame() {
    // Both frames move together, so that the same position in each stands for the same instant.
    for (const std::span<float> frame : {std::span(rawFrame_), std::span(filteredFrame_)}) {
        std::ranges::copy(frame.last(hopSize()), frame.begin());
    }
    filled_ = 0;
}

AcrClassifier* acr_create(const AcrSettings* settings, AcrStatus* status) {
    // Without a place for the status, no failure could be reported, so nothing is created.
    if (status == nullptr) {
        return nullptr;
    }
    if (settings == nullptr) {
        *status = AcrStatus::nullArgument;
        return nullptr;
    }
    // A copy, so that masking the channels doesn't alter the caller's settings.
    AcrSettings own = *settings;
    own.channels &= kChannelCountMask;
    const RateProfile* profile = profileOf(own.sampleRate);
    if (profile == nullptr || (own.channels != 1 && own.channels != 2) ||
        bytesPerSample(own.sampleCode) == 0) {
        *status = AcrStatus::refused;
        return nullptr;
    }

    HostPtr<AcrClassifier> classifier;
    try {
        classifier = makeHost<AcrClassifier>(own, *profile);
        classifier->setUpDetectors();
    } catch (const std::bad_alloc&) {
        *status = classifier == nullptr ? AcrStatus::outOfMemory : AcrStatus::refused;
        return nullptr;
    }
    *status = AcrStatus::ok;
    // The caller owns it from here on and gives it back through acr_destroy.
    return classifier.release();
}

void acr_destroy(AcrClassifier** classifier) {
    if (classifier != nullptr) {
        // The caller's pointer is cleared as well, so it isn't left pointing at a deleted
        // classifier.
        deleteHost(std::exchange(*classifier, nullptr));
    }
}

AcrStatus acr_enable_channel_change(AcrClassifier* classifier, bool on) {
    if (classifier == nullptr) {
        return AcrStatus::nullArgument;
    }
    classifier->watchChannel(on);
    return AcrStatus::ok;
}

AcrStatus acr_enable_content_change(AcrClassifier* classifier, bool on) {
    if (classifier == nullptr) {
        return AcrStatus::nullArgument;
    }
    classifier->watchContent(on);
    return AcrStatus::ok;
}

std::uint32_t acr_get_hop_size(const AcrClassifier* classifier) {
    // In instants, not bytes; 0 stands for a missing classifier.
    return classifier != nullptr ? classifier->hopSize() : 0;
}

AcrStatus acr_process(AcrClassifier* classifier, AcrResult* result, ByteSpan data) {
    // An empty span with a null pointer is a null argument too, while an empty one with a valid
    // pointer gives noFrame.
    if (classifier == nullptr || result == nullptr || data.data() == nullptr) {
        return AcrStatus::nullArgument;
    }
    return classifier->process(data, *result);
}

}  // namespace zpsdk::acr
