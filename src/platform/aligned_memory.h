// Memory aligned for the widest vector instructions, and the containers that own it.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace platform {

constexpr std::size_t kAlignmentBytes = 64;

// Uninitialised room for `count` elements, or null. A count of 0 gets a block too.
void* allocateAligned(std::size_t count, std::size_t elementBytes) noexcept;

// Accepts null.
void freeAligned(void* block) noexcept;

template <typename T>
struct AlignedAllocator {
    using value_type = T;

    AlignedAllocator() = default;
    template <typename U>
    AlignedAllocator(const AlignedAllocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t count) {
        void* block = allocateAligned(count, sizeof(T));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t /*count*/) noexcept { freeAligned(block); }

    bool operator==(const AlignedAllocator&) const = default;
};

// Throws std::bad_alloc when there is no memory.
template <typename T>
using AlignedVector = std::vector<T, AlignedAllocator<T>>;

}  // namespace platform
