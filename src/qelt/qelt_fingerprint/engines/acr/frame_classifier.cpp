#include "qelt/qelt_fingerprint/engines/acr/frame_classifier.h"

#include <algorithm>

#include "platform/ipp.h"

namespace zpsdk::acr {
namespace {

// A mean square of -53 dB. Below it a frame has no pitch, and is silent unless it is very periodic.
constexpr float kAudibleEnergy = 5e-6F;
constexpr float kAudibleProminence = 0.21F;

constexpr float kLeastPitchStrength = 0.2F;

// A flat spectrum needs a prominent peak to count as pitched.
constexpr float kFlatEntropy = 0.8F;
constexpr float kLeastProminenceWhenFlat = 0.25F;

bool isPitched(const FrameFeatures& features) {
    const Pitch& pitch = features.pitch;
    return pitch.prominence != 0 && pitch.strength >= kLeastPitchStrength &&
           (features.entropy < kFlatEntropy || pitch.prominence >= kLeastProminenceWhenFlat);
}

float asFloat(AudioClass audioClass) {
    return static_cast<float>(static_cast<std::uint32_t>(audioClass));
}

}  // namespace

FrameClassifier::FrameClassifier(const RateProfile& profile)
    : analyzer_(profile),
      silence_(profile.framing),
      pitch_(profile),
      quietFlags_(acr_ring_create(profile.framing.recentFrames())),
      classes_(acr_ring_create(profile.framing.recentFrames())) {}

FrameSummary FrameClassifier::classify(std::span<const float> hop,
                                       std::span<const float> spectrum) {
    const float energy = platform::ippsDotProd_32f(hop, hop) / static_cast<float>(hop.size());
    const bool quiet = silence_.track(energy);
    const FrameFeatures features = analyzer_.analyze(spectrum);
    const AudioClass audioClass = decide(features, energy, quiet);

    acr_ring_push(quietFlags_, quiet ? 1 : 0);
    acr_ring_push(classes_, asFloat(audioClass));
    return {audioClass, energy, features.fluxSpread};
}

AudioClass FrameClassifier::decide(const FrameFeatures& features, float energy, bool quiet) {
    if (energy >= kAudibleEnergy && isPitched(features)) {
        return pitch_.follow(features.pitch.lag) ? AudioClass::music : AudioClass::speech;
    }
    pitch_.interrupt();
    if (energy < kAudibleEnergy && features.pitch.prominence < kAudibleProminence) {
        silence_.awaitSound();
        return AudioClass::trueSilence;
    }
    return quiet ? AudioClass::trueSilence : AudioClass::nonPitched;
}

AudioClass FrameClassifier::newestClass() const {
    return static_cast<AudioClass>(static_cast<std::uint32_t>(acr_ring_recent(classes_, 0)));
}

ClassRatios FrameClassifier::ratios() const {
    const auto count = [this](AudioClass audioClass) {
        return static_cast<float>(std::ranges::count(classes_.data, asFloat(audioClass)));
    };
    const float frames = static_cast<float>(classes_.data.size()) - count(AudioClass::none);
    if (frames == 0) {
        return {};
    }
    return {count(AudioClass::trueSilence) / frames, count(AudioClass::nonPitched) / frames,
            count(AudioClass::speech) / frames, count(AudioClass::music) / frames};
}

}  // namespace zpsdk::acr
