#include "qelt/qelt_fingerprint/engines/quor/audio_window.h"

#include <algorithm>

namespace zpsdk::quor {
namespace {

constexpr std::uint32_t kFirstCountedFrame = 2;

// The lead, in percent of the window, that counts as audio.
constexpr std::size_t kLatchPercent = 38;

}  // namespace

void AudioWindow::quor_audio_window_update(std::uint32_t frameCount, bool silent) {
    if (latch_ || frameCount < kFirstCountedFrame) {
        return;
    }
    const std::uint8_t flag = silent ? 0 : 1;
    const std::size_t position = frameCount - kFirstCountedFrame;

    // Once the window is full, a frame changes nothing if it is like the one that it pushes out.
    bool changesLead = true;
    if (position < audible_.size()) {
        audible_[position] = flag;
    } else {
        changesLead = audible_.front() != flag;
        std::shift_left(audible_.begin(), audible_.end(), 1);
        audible_.back() = flag;
    }

    if (changesLead && !silent) {
        ++lead_;
    } else if (changesLead && lead_ > 0) {
        --lead_;
    }
    latch_ = lead_ * 100 >= kLatchPercent * audible_.size();
}

void AudioWindow::reset() {
    std::ranges::fill(audible_, 0);
    lead_ = 0;
    latch_ = false;
}

}  // namespace zpsdk::quor
