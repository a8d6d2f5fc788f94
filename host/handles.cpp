// The handle manager. A handle is only ever looked up by its address, never read through.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>

#include "services.h"

namespace {

constexpr uint32_t kUserMagic = 0x55534552;

// A user needs nothing but an address of its own.
struct User {};

struct Registration {
    Registration(const void* owner, uint32_t ownersStartUp, uint32_t kind,
                 zpsdk_delete_callback callback)
        : module(owner), startUp(ownersStartUp), magic(kind), onRelease(callback) {}

    const void* module;
    uint32_t startUp;
    uint32_t magic;
    zpsdk_delete_callback onRelease;
    // Twice the calls under way on the handle, plus kReleased once it is released. A release
    // waits for the calls without blocking: the last of them runs the delete callback. A call
    // counts itself under the lock, as it finds the handle, and ends without it.
    std::atomic<uint32_t> state{0};
};

constexpr uint32_t kReleased = 1;
constexpr uint32_t kOneCall = 2;

using Handles = std::map<void*, Registration, std::less<>>;

std::mutex handlesMutex;
Handles handles;

// The handles whose delete callback is running, or is due at the end of their calls, which keep
// their modules in use as well. An entry moves from one list to the other without an allocation,
// and stays where it is in memory.
// The same address may be released twice at once where its memory was freed and given out again
// between, so each release keeps its own entry.
using Releasing = std::multimap<void*, Registration, std::less<>>;
Releasing releasing;

// For 0, the latest start-up of `module`. The lock is held.
zpsdk_result addHandle(void* module, uint32_t startUp, void* object, uint32_t magic,
                       zpsdk_delete_callback onRelease) try {
    if (object == nullptr) {
        return ZPSDK_HOST_INVALID_ARGUMENT;
    }
    if (const host::StartUps* startUps = host::startUpsOf(module); startUps != nullptr) {
        startUp = startUp != 0 ? startUp : startUps->latest.load();
        if (startUp <= startUps->ended) {
            return ZPSDK_HOST_NOT_INITIALIZED;
        }
    }
    const bool added = handles.try_emplace(object, module, startUp, magic, onRelease).second;
    return added ? ZPSDK_SUCCESS : ZPSDK_HOST_ALREADY_EXISTS;
} catch (const std::bad_alloc&) {
    return ZPSDK_HOST_OUT_OF_MEMORY;
}

zpsdk_result registerHandle(void* module, void* object, uint32_t magic,
                            zpsdk_delete_callback onRelease) {
    const std::lock_guard lock(handlesMutex);
    return addHandle(module, 0, object, magic, onRelease);
}

// The registration of `handle`, where it has `magic`. The lock is held.
std::pair<zpsdk_result, Registration*> lookUp(const void* handle, uint32_t magic) {
    const auto found = handles.find(handle);
    if (found == handles.end()) {
        return {ZPSDK_HOST_UNKNOWN_HANDLE, nullptr};
    }
    if (found->second.magic != magic) {
        return {ZPSDK_HOST_WRONG_HANDLE, nullptr};
    }
    return {ZPSDK_SUCCESS, &found->second};
}

zpsdk_result validate(const void* handle, uint32_t magic) {
    const std::lock_guard lock(handlesMutex);
    return lookUp(handle, magic).first;
}

// Runs the delete callback of a handle that has left `handles` and waits in `releasing` at
// `underWay`, without the lock. What the callback throws is dropped: the handle is released all the
// same.
zpsdk_result finishRelease(void* handle, zpsdk_delete_callback onRelease,
                           Releasing::iterator underWay) {
    zpsdk_result result = ZPSDK_SUCCESS;
    try {
        result = onRelease != nullptr ? onRelease(handle) : ZPSDK_SUCCESS;
    } catch (...) {  // NOLINT(bugprone-empty-catch): the release is done whatever it throws
    }
    const std::lock_guard lock(handlesMutex);
    releasing.erase(underWay);
    return result;
}

zpsdk_result deleteUser(void* user) {
    std::destroy_at(static_cast<User*>(user));
    std::free(user);
    return ZPSDK_SUCCESS;
}

}  // namespace

// The handle is held back and counted as being released until its callback returns, which runs
// without the lock: it may release further handles. Where calls are under way on it, the last of
// them runs the callback as it ends, and the release answers at once.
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
        const bool inCall = entry.mapped().state.fetch_or(kReleased) != 0;
        onRelease = entry.mapped().onRelease;
        underWay = releasing.insert(std::move(entry));
        if (inCall) {
            return ZPSDK_SUCCESS;
        }
    }
    return finishRelease(handle, onRelease, underWay);
}

host::HandleInCall::HandleInCall(void* handle, uint32_t magic) : handle_(handle) {
    const std::lock_guard lock(handlesMutex);
    Registration* record = nullptr;
    std::tie(result_, record) = lookUp(handle, magic);
    if (record != nullptr) {
        record->state.fetch_add(kOneCall);
        record_ = record;
    }
}

// The record is where it was when the call began, in one list or the other.
host::HandleInCall::~HandleInCall() {
    if (record_ == nullptr) {
        return;
    }
    auto& record = *static_cast<Registration*>(record_);
    if (record.state.fetch_sub(kOneCall) != (kOneCall | kReleased)) {
        return;
    }
    Releasing::iterator underWay;
    {
        const std::lock_guard lock(handlesMutex);
        const auto [first, last] = releasing.equal_range(handle_);
        underWay = std::ranges::find_if(
            first, last, [&](const auto& entry) { return &entry.second == &record; });
    }
    finishRelease(handle_, record.onRelease, underWay);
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

zpsdk_result host::registerHandleOf(void* module, uint32_t startUp, void* object, uint32_t magic,
                                    zpsdk_delete_callback onRelease) {
    const std::lock_guard lock(handlesMutex);
    return addHandle(module, startUp, object, magic, onRelease);
}

// A registration is either in before the start-up is marked ended, and released here, or refused.
void host::endStartUp(const void* module, uint32_t startUp, bool releaseHandles) {
    withdrawOffer(module, startUp);
    if (StartUps* startUps = startUpsOf(module); startUps != nullptr) {
        const std::lock_guard lock(handlesMutex);
        startUps->ended = std::max(startUps->ended.load(), startUp);
    }
    const auto anyOfStartUp = [&]() -> void* {
        const std::lock_guard lock(handlesMutex);
        const auto found = std::ranges::find_if(handles, [&](const auto& entry) {
            return entry.second.module == module && entry.second.startUp <= startUp;
        });
        return found != handles.end() ? found->first : nullptr;
    };
    while (void* handle = releaseHandles ? anyOfStartUp() : nullptr) {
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
