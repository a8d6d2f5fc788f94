// A ring buffer of floats whose oldest samples can be read as one array.
#pragma once

#include <cstddef>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"

namespace audizzle {

class FIFO {
public:
    FIFO(std::size_t capacity, std::size_t maxPeek) : ring_(capacity), peeked_(maxPeek) {}
    FIFO(FIFO&&) noexcept = default;
    FIFO& operator=(FIFO&&) noexcept = default;
    virtual ~FIFO() = default;

    // More samples than there is room for are an OverflowError, which leaves the FIFO as it was.
    void write(const float* samples, std::size_t n);

    // The oldest n samples, held or not, until the next call. More than maxPeek or the capacity is
    // a RangeError.
    const float* peek(std::size_t n);

    // More than are held is an UnderflowError, which leaves the FIFO empty.
    void remove(std::size_t n);

    void reset();

    std::size_t getCapacity() const { return ring_.size(); }
    std::size_t getNumSamples() const { return count_; }

private:
    std::size_t advanced(std::size_t index, std::size_t n) const;
    void rewind();

    Array ring_;
    Array peeked_;
    std::size_t readIndex_ = 0;
    std::size_t writeIndex_ = 0;
    std::size_t count_ = 0;
};

}  // namespace audizzle
