/*
 * Takes a stream from raw bytes to fingerprint values. write() resamples straight into the free
 * room of the ring, closes up any leading silence there, and commits what is left. Each frame that
 * this completes goes to the analyzer. Until the detector has heard enough, frames may already be
 * analysed, but the closed gate keeps their values back.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/engine.h"

#include <algorithm>

#include "platform/ipp.h"

namespace zpsdk::tessimo {

TessimoEngine::TessimoEngine(std::uint32_t channels, TessimoSampleFormat format, Ratio ratio,
                             const TessimoConfig& config)
    : channels_(channels),
      format_(format),
      targetRate_(config.sampleRate),
      skipInitialSilence_(config.skipInitialSilence),
      resampler_(tessimo_resampler_create(ratio)),
      detector_(config),
      ring_(config.frameSamples(), config.frameSampleOffset),
      analyzer_(tessimo_analyzer_create(config)) {}

void TessimoEngine::reset() {
    tessimo_resampler_reset(resampler_);
    restartAnalysis();
    droppedSamples_ = 0;
}

void TessimoEngine::write(std::span<const std::uint8_t> pcm) {
    // The loop relies on whole frames, because a partial one at the end would never be consumed.
    // Data after completion is ignored.
    while (!pcm.empty() && !tessimo_analyzer_is_complete(analyzer_)) {
        const std::span<float> room = ring_.room();
        const auto [consumed, produced] = convertAndResample(pcm, room);
        pcm = pcm.subspan(consumed * bytesPerFrame());

        const std::size_t kept = gateOpen() ? produced : dropLeadingSilence(room.first(produced));
        keptSamples_ += kept;
        if (const auto frame = ring_.commit(kept)) {
            analyze(*frame);
        }
    }
}

TessimoStatus TessimoEngine::status() const {
    // The gate is asked first, so that no minimum is reported while values() is still empty.
    if (!gateOpen()) {
        return TessimoStatus::skippingSilence;
    }
    if (tessimo_analyzer_is_complete(analyzer_)) {
        return TessimoStatus::complete;
    }
    return tessimo_analyzer_has_minimum(analyzer_) ? TessimoStatus::minimumReached
                                                   : TessimoStatus::collecting;
}

std::span<const std::uint16_t> TessimoEngine::values() {
    return gateOpen() ? tessimo_analyzer_get_values(analyzer_) : std::span<const std::uint16_t>{};
}

Progress TessimoEngine::convertAndResample(std::span<const std::uint8_t> pcm,
                                           std::span<float> room) {
    const std::size_t frames = std::min(tessimo_resampler_input_needed(resampler_, room.size()),
                                        pcm.size() / bytesPerFrame());
    Progress done;
    while (done.consumed < frames) {
        const std::span<float> piece =
            std::span(converted_).first(std::min(frames - done.consumed, converted_.size()));
        sumChannels(pcm.subspan(done.consumed * bytesPerFrame()), format_, channels_, piece);
        const auto [consumed, produced] =
            tessimo_resampler_process(resampler_, piece, room.subspan(done.produced));
        done.consumed += consumed;
        done.produced += produced;
        // The resampler took less than it was offered. The converted rest is dropped, and since
        // `consumed` does not count it, the next call converts it again from `pcm`.
        if (consumed < piece.size()) {
            break;
        }
    }
    return done;
}

std::size_t TessimoEngine::dropLeadingSilence(std::span<float> samples) {
    const std::size_t silent = detector_.run(samples);
    const std::size_t kept = samples.size() - silent;
    // The two ranges may overlap, which this move allows. Afterwards the kept samples directly
    // follow those already in the ring.
    platform::ippsMove_32f(samples.last(kept), samples.first(kept));
    droppedSamples_ += silent;
    return kept;
}

void TessimoEngine::analyze(FramePieces frame) {
    tessimo_analyzer_process_frame(analyzer_, frame);

    // What ended the silence was only a click. The audio goes on, so the resampler does too.
    if (tessimo_analyzer_is_complete(analyzer_) && !gateOpen()) {
        // The discarded audio now counts as dropped, so the offset still points to where the
        // analysis starts. It has to be added before the restart clears the count.
        droppedSamples_ += keptSamples_;
        restartAnalysis();
    }
}

// Leaves the resampler and the dropped count alone, so that a restart in mid-stream keeps its
// place. reset() clears those two itself.
void TessimoEngine::restartAnalysis() {
    detector_.reset();
    ring_.reset();
    tessimo_analyzer_reset(analyzer_);
    keptSamples_ = 0;
}

float TessimoEngine::toMs(std::uint64_t samples) const {
    constexpr float kMsPerSecond = 1000;
    // Counts are taken after resampling, hence the target rate: 55125 samples at 11025 Hz are 5000
    // ms.
    return static_cast<float>(samples) * kMsPerSecond / targetRate_;
}

}  // namespace zpsdk::tessimo
