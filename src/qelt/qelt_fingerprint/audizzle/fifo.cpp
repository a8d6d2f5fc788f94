/*
 * Queues floats in a ring of fixed size, with separate read and write positions and a count that
 * tells a full ring from an empty one. Samples are written, looked at in place and then removed in
 * a separate step.
 */
#include "qelt/qelt_fingerprint/audizzle/fifo.h"

#include <algorithm>

#include "qelt/qelt_fingerprint/audizzle/exceptions.h"

namespace audizzle {

void FIFO::write(const float* samples, std::size_t n) {
    if (samples == nullptr) {
        throw InvalidArgument("Invalid sample pointer");
    }
    // The whole write is refused before anything changes, so no part of it is stored.
    if (n > ring_.size() - count_) {
        throw OverflowError("FIFO sample buffer overflow");
    }
    // In a ring of 8 with the write position at 6, five samples go 2 at the end and 3 at the
    // start, and the position becomes 3.
    const std::size_t beforeEnd = std::min(n, ring_.size() - writeIndex_);
    copy(ring_.data() + writeIndex_, samples, beforeEnd);
    copy(ring_.data(), samples + beforeEnd, n - beforeEnd);
    writeIndex_ = advanced(writeIndex_, n);
    count_ += n;
}

const float* FIFO::peek(std::size_t n) {
    if (n > std::min(peeked_.size(), ring_.size())) {
        throw RangeError("Number of samples to inspect exceedes capabilities of the FIFOBuffer");
    }
    const float* oldest = ring_.data() + readIndex_;
    const std::size_t beforeEnd = ring_.size() - readIndex_;
    // A run that stays short of the end is returned without copying. Otherwise the two pieces are
    // joined in the second buffer, so the pointer holds only until the FIFO is next changed or
    // peeked into.
    if (n < beforeEnd) {
        return oldest;
    }
    copy(peeked_.data(), oldest, beforeEnd);
    copy(peeked_.data() + beforeEnd, ring_.data(), n - beforeEnd);
    return peeked_.data();
}

void FIFO::remove(std::size_t n) {
    if (n > count_) {
        // Removing too much empties the FIFO before it throws.
        rewind();
        throw UnderflowError("Removed more samples than fifo buffer contains");
    }
    readIndex_ = advanced(readIndex_, n);
    count_ -= n;
}

void FIFO::reset() {
    std::ranges::fill(ring_, 0.0F);
    std::ranges::fill(peeked_, 0.0F);
    rewind();
}

std::size_t FIFO::advanced(std::size_t index, std::size_t n) const {
    // An empty ring would make the modulo divide by zero.
    return ring_.empty() ? 0 : (index + n) % ring_.size();
}

void FIFO::rewind() {
    readIndex_ = 0;
    writeIndex_ = 0;
    count_ = 0;
}

}  // namespace audizzle
