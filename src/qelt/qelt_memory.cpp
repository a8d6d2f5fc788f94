#include "qelt/qelt_memory.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace zpsdk {
namespace {

// Room for the pointer of the list that a free waits in.
constexpr std::uint64_t kSmallestBlock = sizeof(void*);

// Blocks enough for the module's start-up twice over, whatever the stretches before took.
constexpr std::size_t kLeastBlocks = 96;
constexpr std::uint32_t kLeastBlockBytes = 256;

thread_local MemoryReserve* active = nullptr;

// What the stretches took so far, place by place, each the largest that was asked for there. It
// only grows, so a stretch that failed half way, or took another path, doesn't shrink the next
// one's reserve. Written inside a stretch and read before one, by threads that the lock doesn't
// order.
std::array<std::atomic<std::uint32_t>, MemoryReserve::kBlocks> planned;

std::uint32_t plannedSize(std::size_t place) {
    return std::max(planned[place].load(), place < kLeastBlocks ? kLeastBlockBytes : 0);
}

void plan(std::size_t place, std::uint64_t size) {
    if (place >= planned.size() || size > UINT32_MAX) {
        return;
    }
    std::uint32_t known = planned[place].load();
    while (known < size && !planned[place].compare_exchange_weak(known, size)) {
    }
}

}  // namespace

void* hostAllocate(std::uint64_t size) {
    size = std::max(size, kSmallestBlock);
    return active != nullptr ? active->take(size) : zpsdk_manager_alloc(size);
}

void* hostReallocate(void* memory, std::uint64_t size) {
    if (memory == nullptr) {
        return hostAllocate(size);
    }
    return active != nullptr ? nullptr
                             : zpsdk_manager_realloc(memory, std::max(size, kSmallestBlock));
}

void hostFree(void* memory) {
    if (memory == nullptr) {
        return;
    }
    if (active != nullptr) {
        active->keepFreed(memory);
    } else {
        zpsdk_manager_free(memory);
    }
}

MemoryReserve::MemoryReserve(bool allocating) {
    for (std::size_t place = 0; allocating && place < kBlocks; ++place) {
        sizes_[place] = plannedSize(place);
        blocks_[place] = sizes_[place] != 0 ? zpsdk_manager_alloc(sizes_[place]) : nullptr;
    }
}

MemoryReserve::~MemoryReserve() {
    for (void* block : blocks_) {
        zpsdk_manager_free(block);
    }
    while (freed_ != nullptr) {
        zpsdk_manager_free(std::exchange(freed_, *static_cast<void**>(freed_)));
    }
}

void MemoryReserve::enter() {
    active = this;
}

void MemoryReserve::leave() {
    active = nullptr;
}

// The block planned for this place, or else any left that is large enough.
void* MemoryReserve::take(std::uint64_t size) {
    const std::size_t place = taken_++;
    plan(place, size);
    const auto fits = [&](std::size_t each) {
        return blocks_[each] != nullptr && sizes_[each] >= size;
    };
    std::size_t found = place;
    if (place >= kBlocks || !fits(place)) {
        found = 0;
        while (found < kBlocks && !fits(found)) {
            ++found;
        }
    }
    return found < kBlocks ? std::exchange(blocks_[found], nullptr) : nullptr;
}

void MemoryReserve::keepFreed(void* memory) {
    *static_cast<void**>(memory) = freed_;
    freed_ = memory;
}

}  // namespace zpsdk
