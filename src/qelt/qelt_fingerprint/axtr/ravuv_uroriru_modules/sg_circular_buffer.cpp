/*
 * Keeps the frames in a vector ordered from newest to oldest, so that a frame's age is its index.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_circular_buffer.h"

#include <algorithm>

namespace vovezove {

CCircularBuffer::CCircularBuffer(std::size_t frameCount, std::size_t frameLength) {
    resize(frameCount, frameLength);
}

void CCircularBuffer::resize(std::size_t frameCount, std::size_t frameLength) {
    if (frameLength != frameLength_) {
        frames_.clear();
        frameLength_ = frameLength;
    }
    frames_.resize(frameCount, audizzle::Array(frameLength));
}

void CCircularBuffer::zero() {
    for (audizzle::Array& values : frames_) {
        std::ranges::fill(values, 0.0F);
    }
}

void CCircularBuffer::clear() {
    frames_.clear();
    // The length must go too, to match a buffer without frames.
    frameLength_ = 0;
}

void CCircularBuffer::rotate(const float* newFrame) {
    if (!frames_.empty()) {
        // The oldest array comes to the front and its storage is reused: A, B, C become C, A, B,
        // and C is then overwritten.
        std::rotate(frames_.begin(), frames_.end() - 1, frames_.end());
        audizzle::copy(frames_.front().data(), newFrame, frameLength_);
    }
}

}  // namespace vovezove
