/*
 * Averages interleaved channels into mono, and holds the sum of a frame cut off between two calls
 * until its other samples arrive. Mono input comes back as the same view, and the room stays
 * unused.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/down_mixer.h"

#include <utility>

namespace zpsdk::tvr5 {

std::span<const float> DownMixer::mix(std::span<const float> samples, std::span<float> room) {
    if (channels_ == 1) {
        return samples;
    }
    std::size_t frames = 0;

    // The usual case has a loop that vectorises.
    if (channels_ == 2 && pendingCount_ == 0) {
        for (; frames < samples.size() / 2; ++frames) {
            room[frames] = (samples[2 * frames] + samples[2 * frames + 1]) / 2;
        }
        samples = samples.subspan(2 * frames);
    }
    // Also takes the odd last sample of stereo input, which then waits in the pending sum.
    for (const float sample : samples) {
        pendingSum_ += sample;
        if (++pendingCount_ == channels_) {
            room[frames++] = std::exchange(pendingSum_, 0.0F) / static_cast<float>(channels_);
            pendingCount_ = 0;
        }
    }
    return room.first(frames);
}

float DownMixer::mixSilence() {
    return std::exchange(pendingSum_, 0.0F) / static_cast<float>(channels_);
}

}  // namespace zpsdk::tvr5
