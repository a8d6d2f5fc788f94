// The addresses of the handles released last, which no new memory and no new user is given.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

#include "services.h"

namespace {

// Oldest first from `nextHeld`, and how many of them fall on each of some thousands of slots, which
// tells almost every other address apart without a look at the list. Both change one release at a
// time and are read without a lock: an address is held back before the delete callback can free
// its memory, so an allocation that gets that memory sees it.
std::array<std::atomic<const void*>, host::kHeldBackHandles> held;
std::size_t nextHeld = 0;
constexpr int kSlotBits = 14;
std::array<std::atomic<uint16_t>, std::size_t{1} << kSlotBits> heldInSlot;

// Of the address's bits above an allocation's alignment, mixed (by Fibonacci hashing) so that
// neighbouring blocks fall on slots apart.
std::size_t slotOf(const void* address) {
    constexpr std::uint64_t kGoldenRatio = 0x9e37'79b9'7f4a'7c15;
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address));
    return static_cast<std::size_t>(((bits >> 4) * kGoldenRatio) >> (64 - kSlotBits));
}

}  // namespace

void host::holdBack(const void* address) {
    if (const void* oldest = held[nextHeld].exchange(address); oldest != nullptr) {
        --heldInSlot[slotOf(oldest)];
    }
    ++heldInSlot[slotOf(address)];
    nextHeld = (nextHeld + 1) % held.size();
}

bool host::heldBack(const void* address) {
    return heldInSlot[slotOf(address)].load() != 0 &&
           std::ranges::any_of(held, [&](const auto& each) { return each.load() == address; });
}

// At most one block for each address held back is passed over, so the last one asked for is at
// none of them.
void* host::freshMemory(std::size_t size, void* (*allocate)(std::size_t),
                        void (*deallocate)(void*)) {
    std::array<void*, kHeldBackHandles> passedOver;
    std::size_t count = 0;
    void* memory = allocate(size);
    while (memory != nullptr && heldBack(memory) && count < passedOver.size()) {
        passedOver[count++] = memory;
        memory = allocate(size);
    }
    for (std::size_t index = 0; index < count; ++index) {
        deallocate(passedOver[index]);
    }
    return memory;
}
