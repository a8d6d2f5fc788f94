// Memory for the modules, from an allocator that the host's owner may replace. It is never at the
// address of a handle released shortly before, so that a stale handle is not taken for a new one.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "services.h"

namespace {

constexpr zpsdk_allocator kCLibraryAllocator{std::malloc, std::realloc, std::free};

std::atomic<const zpsdk_allocator*> currentAllocator{&kCLibraryAllocator};

// The allocator's functions, where what they throw is dropped: an allocation that throws has
// failed, and a free that throws is done.
void* allocate(std::size_t size) {
    try {
        return currentAllocator.load()->allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void* reallocate(void* memory, std::size_t size) {
    try {
        return currentAllocator.load()->reallocate(memory, size);
    } catch (...) {
        return nullptr;
    }
}

void deallocate(void* memory) {
    try {
        currentAllocator.load()->deallocate(memory);
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing more can be done with the block
    }
}

}  // namespace

void zpsdk_host_set_allocator(const zpsdk_allocator* allocator) {
    currentAllocator = allocator != nullptr ? allocator : &kCLibraryAllocator;
}

void* zpsdk_manager_alloc(uint64_t size) {
    return host::freshMemory(size, allocate, deallocate);
}

// A block that moves to an address held back moves once more. Without memory for that it stays
// there, as host.h says.
void* zpsdk_manager_realloc(void* memory, uint64_t size) {
    void* moved = reallocate(memory, size);
    if (moved == nullptr || moved == memory || !host::heldBack(moved)) {
        return moved;
    }
    void* fresh = host::freshMemory(size, allocate, deallocate);
    if (fresh == nullptr) {
        return moved;
    }
    std::memcpy(fresh, moved, size);
    deallocate(moved);
    return fresh;
}

zpsdk_result zpsdk_manager_free(void* memory) {
    if (memory != nullptr) {
        deallocate(memory);
    }
    return ZPSDK_SUCCESS;
}

void zpsdk_manager_memcpy(void* to, const void* from, uint64_t size) {
    if (size != 0) {
        std::memcpy(to, from, size);
    }
}

void zpsdk_manager_memmove(void* to, const void* from, uint64_t size) {
    if (size != 0) {
        std::memmove(to, from, size);
    }
}

void zpsdk_manager_memset(void* to, int byte, uint64_t size) {
    if (size != 0) {
        std::memset(to, byte, size);
    }
}

int zpsdk_manager_memcmp(const void* a, const void* b, uint64_t size) {
    return size != 0 ? std::memcmp(a, b, size) : 0;
}
