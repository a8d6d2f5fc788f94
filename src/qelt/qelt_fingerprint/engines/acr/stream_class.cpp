#include "qelt/qelt_fingerprint/engines/acr/stream_class.h"

namespace zpsdk::acr {
namespace {

// The spread of the flux grows with the level, so faint audio counts as restless sooner.
constexpr float kFaintEnergy = 1e-4F;
constexpr float kRestlessSpread = 0.57F;
constexpr float kRestlessSpreadWhenFaint = 0.45F;

constexpr float kMostlySilent = 0.45F;
constexpr float kOftenSilent = 0.3F;
constexpr float kHardlySilent = 0.05F;

// The other numbers below are the branches of a decision tree, and mean nothing on their own.

// The share of non-pitched frames that weighs as much as all the pitched ones.
float pitchedWeight(const ClassRatios& ratios) {
    return 1.2F * (ratios.speech + ratios.music);
}

AudioClass classWhenCalm(const ClassRatios& ratios) {
    const auto [silence, nonPitched, speech, music] = ratios;
    const bool musical = (silence < kOftenSilent && music > 0.09F) || music > 0.35F;
    if (musical) {
        const bool outnumbered = nonPitched > 2.5F * music || speech > 2.5F * music;
        return outnumbered && nonPitched > pitchedWeight(ratios) ? AudioClass::nonPitched
                                                                 : AudioClass::music;
    }
    if (silence >= kMostlySilent) {
        return AudioClass::trueSilence;
    }
    const bool pitched = nonPitched < pitchedWeight(ratios);
    if (pitched && music > 0.038F) {
        return speech > 5 * music ? AudioClass::speech : AudioClass::music;
    }
    return pitched || speech > 0.3F ? AudioClass::speech : AudioClass::nonPitched;
}

AudioClass classWhenRestless(const ClassRatios& ratios, AudioClass newestFrame) {
    const auto [silence, nonPitched, speech, music] = ratios;
    if (silence >= kMostlySilent) {
        return AudioClass::trueSilence;
    }
    if (silence < kHardlySilent && music > 0.3F) {
        return AudioClass::music;
    }
    if (silence < kHardlySilent && music > 0.2F && nonPitched < speech + music) {
        return speech > 2 * music ? AudioClass::speech : AudioClass::music;
    }
    if (speech > 0.35F || (speech > 0.2F && silence > 0.2F)) {
        return AudioClass::speech;
    }
    if (nonPitched > 0.55F) {
        return AudioClass::nonPitched;
    }
    if (silence >= kOftenSilent) {
        return newestFrame;
    }
    return nonPitched > pitchedWeight(ratios) ? AudioClass::nonPitched : AudioClass::speech;
}

}  // namespace

AudioClass streamClassOf(const ClassRatios& ratios, const FrameSummary& newest) {
    if (newest.audioClass == AudioClass::none) {
        return AudioClass::none;
    }
    const float limit = newest.energy >= kFaintEnergy ? kRestlessSpread : kRestlessSpreadWhenFaint;
    return newest.fluxSpread <= limit ? classWhenCalm(ratios)
                                      : classWhenRestless(ratios, newest.audioClass);
}

}  // namespace zpsdk::acr
