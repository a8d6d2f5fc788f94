// The latest frame's worth of resampled audio.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qelt/qelt_memory.h"

namespace zpsdk::quor {

class SampleRing {
public:
    // `size` is a multiple of `hop`.
    SampleRing(std::size_t size, std::size_t hop) : samples_(size), hop_(hop) {}

    // Calls `onFrame` whenever the ring is full and a hop is complete.
    template <typename OnFrame>
    void push(std::span<const std::int32_t> samples, OnFrame onFrame) {
        while (!samples.empty()) {
            const std::size_t missing = hop_ - position_ % hop_;
            const std::size_t taken = std::min(missing, samples.size());
            std::copy_n(samples.begin(), taken, &samples_[position_]);
            samples = samples.subspan(taken);
            position_ += taken;
            if (position_ == samples_.size()) {
                position_ = 0;
                full_ = true;
            }
            if (full_ && taken == missing) {
                onFrame();
            }
        }
    }

    // The oldest sample comes first.
    void quor_engine_ring_unwrap(std::span<std::int32_t> frame) const {
        std::rotate_copy(samples_.begin(), samples_.begin() + position_, samples_.end(),
                         frame.begin());
    }

    // Every sample is replaced before the next frame, so none needs clearing.
    void reset() {
        position_ = 0;
        full_ = false;
    }

private:
    HostVector<std::int32_t> samples_;
    std::size_t hop_;
    std::size_t position_ = 0;
    bool full_ = false;
};

}  // namespace zpsdk::quor
