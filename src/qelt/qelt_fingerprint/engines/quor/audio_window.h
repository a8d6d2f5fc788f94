// Decides whether a stream ever held audio: a click or a short burst in silence doesn't count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_memory.h"

namespace zpsdk::quor {

class AudioWindow {
public:
    explicit AudioWindow(std::size_t frames) : audible_(frames) {}

    // `frameCount` is the engine's, and includes this frame.
    void quor_audio_window_update(std::uint32_t frameCount, bool silent);

    // Once it is true it stays so, until the reset.
    [[nodiscard]] bool detectedAudio() const { return latch_; }

    void reset();

private:
    HostBytes audible_;  // a flag for each of the latest frames, the oldest first

    // Roughly, by how many the audible frames outnumber the silent ones. It never falls below 0.
    std::size_t lead_ = 0;
    bool latch_ = false;
};

}  // namespace zpsdk::quor
