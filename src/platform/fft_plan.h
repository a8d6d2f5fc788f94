// The twiddle factors of the real FFT and the DCT, computed for one size.
#pragma once

#include <cstddef>

#include "platform/aligned_memory.h"
#include "platform/kernel_table.h"

namespace platform {

class FftPlan {
public:
    // The size is a power of two.
    explicit FftPlan(std::size_t size);

    std::size_t size() const { return size_; }
    FftTables tables() const { return {size_, passes_.data(), split_.data()}; }

private:
    std::size_t size_;
    AlignedVector<float> passes_;
    AlignedVector<float> split_;
};

// The rotations that KernelTable::forwardDct takes.
AlignedVector<float> dctRotations(std::size_t size);

}  // namespace platform
