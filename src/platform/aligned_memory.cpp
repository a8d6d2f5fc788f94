/*
 * Wraps the aligned, non-throwing operator new and its matching delete.
 */
#include "platform/aligned_memory.h"

#include <cstdint>

namespace platform {

void* allocateAligned(std::size_t count, std::size_t elementBytes) noexcept {
    // Dividing avoids the overflow that multiplying first could hit; elementBytes must not be 0.
    if (count > (PTRDIFF_MAX - kAlignmentBytes) / elementBytes) {
        return nullptr;
    }
    return ::operator new (count* elementBytes, std::align_val_t{kAlignmentBytes}, std::nothrow);
}

void freeAligned(void* block) noexcept {
    ::operator delete (block, std::align_val_t{kAlignmentBytes});
}

}  // namespace platform
