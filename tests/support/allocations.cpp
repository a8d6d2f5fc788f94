/*
 * Sends the global operator new and delete and the host's allocator through the same few
 * functions, which count requests and bytes while an Allocations object watches the calling
 * thread. A request first gets its number and may be refused; if it yields memory, the block is
 * then added to the totals. The thread-local watch pointer links the two sides: while it is null,
 * as inside an Unwatched scope, memory is handed out uncounted.
 */
#include "support/allocations.h"

#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#include "zpsdk/host.h"

namespace test {
namespace {

thread_local Allocations* watch = nullptr;

bool refuse() {
    // Requests count from 1, so a failing number of 0 matches none. With 3, the first two pass,
    // the third is refused and the fourth passes again.
    return watch != nullptr && ++watch->requests == watch->failing;
}

void account(void* memory, std::int64_t sign) {
    if (watch != nullptr && memory != nullptr) {
        // The block's real size can be asked for again when it is freed, so no size has to be
        // stored.
        watch->liveBytes += sign * static_cast<std::int64_t>(malloc_usable_size(memory));
        watch->peakBytes = std::max(watch->peakBytes, watch->liveBytes);
    }
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    void* memory = nullptr;
    // posix_memalign demands at least the size of a pointer, so an alignment of 4 becomes 8 on a
    // 64-bit system.
    const std::size_t bytes = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    if (refuse() || posix_memalign(&memory, bytes, size) != 0) {
        return nullptr;
    }
    account(memory, 1);
    return memory;
}

void* allocate(std::size_t size) {
    return allocateAligned(size, std::align_val_t{alignof(std::max_align_t)});
}

void* reallocate(void* memory, std::size_t size) {
    if (refuse()) {
        return nullptr;
    }
    // Must come before realloc, which may free the old block and leave its size unreadable.
    account(memory, -1);
    void* moved = std::realloc(memory, size);
    account(moved, 1);
    return moved;
}

void deallocate(void* memory) {
    account(memory, -1);
    std::free(memory);
}

void* orThrow(void* memory) {
    return memory != nullptr ? memory : throw std::bad_alloc();
}

constexpr zpsdk_allocator kWatchedAllocator{allocate, reallocate, deallocate};

}  // namespace

Allocations::Allocations(std::int64_t failingRequest) : failing(failingRequest) {
    zpsdk_host_set_allocator(&kWatchedAllocator);
    watch = this;
}

Allocations::~Allocations() {
    watch = nullptr;
    zpsdk_host_set_allocator(nullptr);
}

// Taking the pointer away stops both the counting and the refusing until the destructor puts it
// back.
Unwatched::Unwatched() : paused_(std::exchange(watch, nullptr)) {}

Unwatched::~Unwatched() {
    watch = paused_;
}

}  // namespace test

// Every form is replaced, because the sanitizers' own don't fall back on one another.
// clang-format off
using std::align_val_t, std::nothrow_t, std::size_t;
using test::allocate, test::allocateAligned, test::deallocate, test::orThrow;

void* operator new(size_t size) { return orThrow(allocate(size)); }
void* operator new[](size_t size) { return orThrow(allocate(size)); }
void* operator new(size_t size, align_val_t to) { return orThrow(allocateAligned(size, to)); }
void* operator new[](size_t size, align_val_t to) { return orThrow(allocateAligned(size, to)); }
void* operator new(size_t size, const nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const nothrow_t&) noexcept { return allocate(size); }
void* operator new(size_t size, align_val_t to, const nothrow_t&) noexcept { return allocateAligned(size, to); }
void* operator new[](size_t size, align_val_t to, const nothrow_t&) noexcept { return allocateAligned(size, to); }

// One function serves every form, as free also takes memory from posix_memalign.
void operator delete(void* memory) noexcept { deallocate(memory); }
void operator delete[](void* memory) noexcept { deallocate(memory); }
void operator delete(void* memory, size_t) noexcept { deallocate(memory); }
void operator delete[](void* memory, size_t) noexcept { deallocate(memory); }
void operator delete(void* memory, align_val_t) noexcept { deallocate(memory); }
void operator delete[](void* memory, align_val_t) noexcept { deallocate(memory); }
void operator delete(void* memory, size_t, align_val_t) noexcept { deallocate(memory); }
void operator delete[](void* memory, size_t, align_val_t) noexcept { deallocate(memory); }
// clang-format on
