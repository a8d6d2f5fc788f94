// Resampling by up / down with a filter of the caller's own design. Every CPU path gives the same
// bits, and an output doesn't depend on where its inputs lie in the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/aligned_memory.h"

namespace platform {

class PolyphaseFilter {
public:
    struct Step {
        std::size_t advance;  // the place in the source where the next output's window starts
        std::size_t produced;
    };

    // The taps are at `up` times the input rate, and the first one meets the newest input. Neither
    // factor is 0, and there is at least one tap. Throws std::bad_alloc.
    PolyphaseFilter(std::span<const float> taps, std::uint32_t up, std::uint32_t down);

    // The inputs that one output reads. It is rounded up to whole vectors, so the oldest few may
    // have no weight; they must be finite all the same.
    [[nodiscard]] std::size_t windowLength() const { return windowLength_; }

    // Makes outputs for as long as their windows lie within the source and the destination has
    // room. The first window starts with the source. `phase` is less than `up`, and is moved on.
    Step run(std::span<const float> source, std::span<float> destination,
             std::uint32_t& phase) const;

private:
    std::uint32_t up_;
    std::uint32_t down_;
    std::size_t windowLength_;
    AlignedVector<float> weights_;  // one window for each phase, the oldest input's weight first
};

}  // namespace platform
