// A ring of the most recent frames of floats.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"

namespace vovezove {

class CCircularBuffer {
public:
    // The frames start as zeros.
    CCircularBuffer(std::size_t frameCount, std::size_t frameLength);
    CCircularBuffer(CCircularBuffer&&) noexcept = default;
    CCircularBuffer& operator=(CCircularBuffer&&) noexcept = default;
    virtual ~CCircularBuffer() = default;

    // Drops the oldest frames, or adds older ones of zeros. Another length drops them all first.
    void resize(std::size_t frameCount, std::size_t frameLength);

    void zero();
    void clear();

    // Copies a frame in as the newest, in place of the oldest. It allocates nothing.
    void rotate(const float* newFrame);

    std::size_t size() const { return frames_.size(); }

    // The newest has age 0.
    std::span<const float> frame(std::size_t age) const { return frames_[age]; }

private:
    std::size_t frameLength_ = 0;
    std::vector<audizzle::Array> frames_;
};

}  // namespace vovezove
