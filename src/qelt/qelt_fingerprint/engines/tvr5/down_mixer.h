// Turns interleaved samples into the mean of their channels.
#pragma once

#include <cstdint>
#include <span>

namespace zpsdk::tvr5 {

class DownMixer {
public:
    explicit DownMixer(std::uint32_t channels) : channels_(channels) {}

    // Returns the frames that the samples complete, and keeps what is left of one for the next
    // call. `room` is where they may be put, and is at least as long as `samples`.
    std::span<const float> mix(std::span<const float> samples, std::span<float> room);

    // The frame that one zero for each channel completes. Any further ones are silent.
    float mixSilence();

private:
    std::uint32_t channels_;
    std::uint32_t pendingCount_ = 0;
    float pendingSum_ = 0;
};

}  // namespace zpsdk::tvr5
