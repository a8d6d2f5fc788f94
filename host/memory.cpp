// Memory for the modules, from an allocator that the host's owner may replace.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "zpsdk/host.h"

namespace {

constexpr zpsdk_allocator kCLibraryAllocator{std::malloc, std::realloc, std::free};

std::atomic<const zpsdk_allocator*> currentAllocator{&kCLibraryAllocator};

}  // namespace

void zpsdk_host_set_allocator(const zpsdk_allocator* allocator) {
    currentAllocator = allocator != nullptr ? allocator : &kCLibraryAllocator;
}

void* zpsdk_manager_alloc(uint64_t size) {
    return currentAllocator.load()->allocate(size);
}

void* zpsdk_manager_realloc(void* memory, uint64_t size) {
    return currentAllocator.load()->reallocate(memory, size);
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
