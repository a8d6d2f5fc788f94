// Memory for the modules, from an allocator that the host's owner may replace. It is never at the
// address of a handle released shortly before, so that a stale handle is not taken for a new one.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "services.h"

namespace {

constexpr zpsdk_allocator kCLibraryAllocator{std::malloc, std::realloc, std::free};

std::atomic<const zpsdk_allocator*> currentAllocator{&kCLibraryAllocator};

}  // namespace

void zpsdk_host_set_allocator(const zpsdk_allocator* allocator) {
    currentAllocator = allocator != nullptr ? allocator : &kCLibraryAllocator;
}

void* zpsdk_manager_alloc(uint64_t size) {
    const zpsdk_allocator& allocator = *currentAllocator.load();
    return host::freshMemory(size, allocator.allocate, allocator.deallocate);
}

// A block that moves to an address held back moves once more. Without memory for that it stays
// there, as host.h says.
void* zpsdk_manager_realloc(void* memory, uint64_t size) {
    const zpsdk_allocator& allocator = *currentAllocator.load();
    void* moved = allocator.reallocate(memory, size);
    if (moved == nullptr || moved == memory || !host::heldBack(moved)) {
        return moved;
    }
    void* fresh = host::freshMemory(size, allocator.allocate, allocator.deallocate);
    if (fresh == nullptr) {
        return moved;
    }
    std::memcpy(fresh, moved, size);
    allocator.deallocate(moved);
    return fresh;
}

zpsdk_result zpsdk_manager_free(void* memory) {
    if (memory != nullptr) {
        currentAllocator.load()->deallocate(memory);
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
