// The handle manager. A handle is only ever looked up by its address, never read through.
#include <algorithm>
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

std::mutex handlesMutex;
std::map<void*, Registration, std::less<>> handles;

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
    std::default_delete<User>()(static_cast<User*>(user));
    return ZPSDK_SUCCESS;
}

}  // namespace

zpsdk_result zpsdk_manager_handle_release(void* handle) {
    if (handle == nullptr) {
        return ZPSDK_SUCCESS;
    }
    std::unique_lock lock(handlesMutex);
    const auto entry = handles.extract(handle);
    lock.unlock();  // the callback may release further handles
    if (entry.empty()) {
        return ZPSDK_HOST_UNKNOWN_HANDLE;
    }
    const zpsdk_delete_callback onRelease = entry.mapped().onRelease;
    return onRelease != nullptr ? onRelease(handle) : ZPSDK_SUCCESS;
}

zpsdk_result zpsdk_host_create_user(void** out_user) try {
    if (out_user == nullptr) {
        return ZPSDK_HOST_INVALID_ARGUMENT;
    }
    auto user = std::make_unique<User>();
    const zpsdk_result result = registerHandle(nullptr, user.get(), kUserMagic, deleteUser);
    if (result == ZPSDK_SUCCESS) {
        *out_user = user.release();
    }
    return result;
} catch (const std::bad_alloc&) {
    return ZPSDK_HOST_OUT_OF_MEMORY;
}

void* host::anyHandleOf(const void* module) {
    const std::lock_guard lock(handlesMutex);
    const auto found = std::ranges::find_if(
        handles, [&](const auto& entry) { return entry.second.module == module; });
    return found != handles.end() ? found->first : nullptr;
}

constinit const HandleManagerInterface host::kHandleManager{
    .release_interface = [](const HandleManagerInterface*) {},
    .register_handle = registerHandle,
    .validate = validate,
    .release = zpsdk_manager_handle_release,
    .check_user = [](const void* user) { return validate(user, kUserMagic); },
};
