// The handle manager. A handle is only ever looked up by its address, never read through.
#include <algorithm>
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
// The same address may be released twice at once where its memory was freed and given out again
// between, so each release keeps its own entry.
using Releasing = std::multimap<void*, Registration, std::less<>>;
Releasing releasing;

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
    Releasing::iterator underWay;
    {
        const std::lock_guard lock(handlesMutex);
        auto entry = handles.extract(handle);
        if (entry.empty()) {
            return ZPSDK_HOST_UNKNOWN_HANDLE;
        }
        host::holdBack(handle);
        onRelease = entry.mapped().onRelease;
        underWay = releasing.insert(std::move(entry));
    }
    const zpsdk_result result = onRelease != nullptr ? onRelease(handle) : ZPSDK_SUCCESS;
    const std::lock_guard lock(handlesMutex);
    releasing.erase(underWay);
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

void host::releaseHandlesOf(const void* module) {
    const auto anyOfModule = [&]() -> void* {
        const std::lock_guard lock(handlesMutex);
        const auto found = std::ranges::find_if(
            handles, [&](const auto& entry) { return entry.second.module == module; });
        return found != handles.end() ? found->first : nullptr;
    };
    while (void* handle = anyOfModule()) {
        zpsdk_manager_handle_release(handle);
    }
}

bool host::hasUsers(const void* module) {
    const auto ofModule = [&](const auto& entry) { return entry.second.module == module; };
    const std::lock_guard lock(handlesMutex);
    return std::ranges::any_of(handles, ofModule) || std::ranges::any_of(releasing, ofModule);
}

constinit const HandleManagerInterface host::kHandleManager{
    .release_interface = [](const HandleManagerInterface*) {},
    .register_handle = registerHandle,
    .validate = validate,
    .release = zpsdk_manager_handle_release,
    .check_user = [](const void* user) { return validate(user, kUserMagic); },
};
