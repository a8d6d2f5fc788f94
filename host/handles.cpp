// The handle manager. A handle is only ever looked up by its address, never read through.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "services.h"

namespace {

constexpr uint32_t kUserMagic = 0x55534552;

// A user needs nothing but an address of its own.
struct User {};

struct Registration {
    const void* module;
    uint32_t magic;
    zpsdk_delete_callback onRelease;
};

using Handles = std::map<void*, Registration, std::less<>>;

std::mutex handlesMutex;
Handles handles;

// The handles whose delete callback is running, which keep their modules in use as well. An entry
// moves from one list to the other without an allocation.
std::multimap<void*, Registration, std::less<>> releasing;

// The addresses of the last handles released, oldest first from `nextHeld`, and how many of them
// fall on each of some thousands of slots, which tells almost every other address apart without a
// look at the list. Both change under the mutex and are read without it: an address is held back
// before the delete callback can free its memory, so an allocation that gets that memory sees it.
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

void holdBack(const void* address) {
    if (const void* oldest = held[nextHeld].exchange(address); oldest != nullptr) {
        --heldInSlot[slotOf(oldest)];
    }
    ++heldInSlot[slotOf(address)];
    nextHeld = (nextHeld + 1) % held.size();
}

zpsdk_result registerHandle(void* module, void* object, uint32_t magic,
                            zpsdk_delete_callback onRelease) try {
    if (object == nullptr) {
        return ZPSDK_HOST_INVALID_ARGUMENT;
    }
    const std::lock_guard lock(handlesMutex);
    const bool added = handles.emplace(object, Registration{module, magic, onRelease}).second;
    return added ? ZPSDK_SUCCESS : ZPSDK_HOST_ALREADY_EXISTS;
} catch (const std::bad_alloc&) {
    return ZPSDK_HOST_OUT_OF_MEMORY;
}

zpsdk_result validate(const void* handle, uint32_t magic) {
    const std::lock_guard lock(handlesMutex);
    const auto found = handles.find(handle);
    if (found == handles.end()) {
        return ZPSDK_HOST_UNKNOWN_HANDLE;
    }
    return found->second.magic == magic ? ZPSDK_SUCCESS : ZPSDK_HOST_WRONG_HANDLE;
}

zpsdk_result deleteUser(void* user) {
    std::destroy_at(static_cast<User*>(user));
    std::free(user);
    return ZPSDK_SUCCESS;
}

}  // namespace

// The handle is held back and counted as being released until its callback returns, which runs
// without the lock: it may release further handles.
zpsdk_result zpsdk_manager_handle_release(void* handle) {
    if (handle == nullptr) {
        return ZPSDK_SUCCESS;
    }
    zpsdk_delete_callback onRelease = nullptr;
    {
        const std::lock_guard lock(handlesMutex);
        auto entry = handles.extract(handle);
        if (entry.empty()) {
            return ZPSDK_HOST_UNKNOWN_HANDLE;
        }
        holdBack(handle);
        onRelease = entry.mapped().onRelease;
        releasing.insert(std::move(entry));
    }
    const zpsdk_result result = onRelease != nullptr ? onRelease(handle) : ZPSDK_SUCCESS;
    const std::lock_guard lock(handlesMutex);
    releasing.erase(releasing.find(handle));
    return result;
}

zpsdk_result zpsdk_host_create_user(void** out_user) {
    if (out_user == nullptr) {
        return ZPSDK_HOST_INVALID_ARGUMENT;
    }
    void* memory = host::freshMemory(sizeof(User), std::malloc, std::free);
    if (memory == nullptr) {
        return ZPSDK_HOST_OUT_OF_MEMORY;
    }
    User* user = ::new (memory) User;
    const zpsdk_result result = registerHandle(nullptr, user, kUserMagic, deleteUser);
    if (result == ZPSDK_SUCCESS) {
        *out_user = user;
    } else {
        deleteUser(user);
    }
    return result;
}

void* host::anyHandleOf(const void* module) {
    const std::lock_guard lock(handlesMutex);
    const auto found = std::ranges::find_if(
        handles, [&](const auto& entry) { return entry.second.module == module; });
    return found != handles.end() ? found->first : nullptr;
}

bool host::hasUsers(const void* module) {
    const auto ofModule = [&](const auto& entry) { return entry.second.module == module; };
    const std::lock_guard lock(handlesMutex);
    return std::ranges::any_of(handles, ofModule) || std::ranges::any_of(releasing, ofModule);
}

bool host::heldBack(const void* address) {
    return heldInSlot[slotOf(address)].load() != 0 &&
           std::ranges::any_of(held, [&](const auto& each) { return each.load() == address; });
}

constinit const HandleManagerInterface host::kHandleManager{
    .release_interface = [](const HandleManagerInterface*) {},
    .register_handle = registerHandle,
    .validate = validate,
    .release = zpsdk_manager_handle_release,
    .check_user = [](const void* user) { return validate(user, kUserMagic); },
};
