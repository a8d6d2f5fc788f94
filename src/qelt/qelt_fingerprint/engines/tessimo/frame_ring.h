// Cuts a signal into overlapping frames. It is written in place, and no sample is ever moved.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "platform/aligned_memory.h"

namespace zpsdk::tessimo {

// One frame in the order of time. Either piece may be empty.
using FramePieces = std::array<std::span<const float>, 2>;

class FrameRing {
public:
    // The hop is from 1 to a frame. Throws std::bad_alloc.
    FrameRing(std::size_t frameSamples, std::size_t hop);

    void reset();

    // Where the next samples go. It is never empty.
    [[nodiscard]] std::span<float> room();

    // Counts the first samples of the room as written. A frame that they complete is valid until
    // the room is written again.
    std::optional<FramePieces> commit(std::size_t count);

    // From the start of the first of that many frames to the end of the last.
    [[nodiscard]] std::size_t samplesIn(std::size_t frames) const;

private:
    platform::AlignedVector<float> samples_;
    std::size_t hop_;
    std::size_t frameStart_ = 0;
    std::size_t writePosition_ = 0;
};

}  // namespace zpsdk::tessimo
