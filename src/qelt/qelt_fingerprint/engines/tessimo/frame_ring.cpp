/*
 * The buffer is exactly one frame long, so a frame is complete when the write position comes round
 * to its start. Moving the start on by the hop then frees just the oldest samples.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/frame_ring.h"

namespace zpsdk::tessimo {

FrameRing::FrameRing(std::size_t frameSamples, std::size_t hop)
    : samples_(frameSamples), hop_(hop) {}

void FrameRing::reset() {
    frameStart_ = 0;
    writePosition_ = 0;
}

std::span<float> FrameRing::room() {
    // Equal positions mean an empty ring, as the hop is at least 1. With 8 samples and a hop of 2,
    // the first frame leaves room for 2.
    const std::size_t end = frameStart_ > writePosition_ ? frameStart_ : samples_.size();
    return std::span(samples_).subspan(writePosition_, end - writePosition_);
}

std::optional<FramePieces> FrameRing::commit(std::size_t count) {
    writePosition_ = (writePosition_ + count) % samples_.size();
    if (count == 0 || writePosition_ != frameStart_) {
        return std::nullopt;
    }
    const std::span<const float> samples = samples_;
    const FramePieces frame{samples.subspan(frameStart_), samples.first(frameStart_)};
    frameStart_ = (frameStart_ + hop_) % samples_.size();
    return frame;
}

std::size_t FrameRing::samplesIn(std::size_t frames) const {
    return frames == 0 ? 0 : (frames - 1) * hop_ + samples_.size();
}

}  // namespace zpsdk::tessimo
