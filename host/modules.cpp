// The manager record: which modules are up, and the interfaces they offer each other.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services.h"

namespace {

// A module's handle is its entry in `modules`, which has one for each area.
using Module = std::atomic<zpsdk_shutdown_callback>;

// The DSP module's table is handed out as the host's own, which outlives it; any other as a copy.
struct Interface {
    Interface(Module* owner, std::string_view offeredName) : module(owner), name(offeredName) {}

    Module* module;
    std::string name;
    std::vector<char> copy;
    const void* table = nullptr;
};

std::mutex stateMutex;
uint32_t startCount;
std::array<Module, 256> modules;
std::list<Interface> interfaces;

const void* findInterface(std::string_view name) {
    if (name == ZPSDK_HANDLE_MANAGER_INTERFACE) {
        return &host::kHandleManager;
    }
    if (name == ZPSDK_ERROR_INFO_INTERFACE) {
        return &host::kErrorInfo;
    }
    const auto found = std::ranges::find(interfaces, name, &Interface::name);
    return found != interfaces.end() ? found->table : nullptr;
}

bool isDspInterface(std::string_view name, uint64_t size) {
    return name == ZPSDK_DSP_INTERFACE && size == sizeof(zpsdk_dsp_interface);
}

zpsdk_result registerModule(uint32_t area, const char* /*name*/,
                            zpsdk_shutdown_callback forcedShutdown, void** outModule) {
    if (area >= modules.size() || outModule == nullptr) {
        return ZPSDK_HOST_INVALID_ARGUMENT;
    }
    modules[area] = forcedShutdown;
    *outModule = &modules[area];
    return ZPSDK_SUCCESS;
}

uint32_t moduleInUse(void* module) {
    return module != nullptr && host::stillInUse(module) ? 1 : 0;
}

zpsdk_result registerInterface(void* module, const char* name, void* /*reserved*/,
                               const void* table, uint64_t size, void* /*reserved*/,
                               void** outRegistration) try {
    if (module == nullptr || name == nullptr || table == nullptr || size == 0 ||
        outRegistration == nullptr) {
        return ZPSDK_HOST_INVALID_ARGUMENT;
    }
    const std::lock_guard lock(stateMutex);
    if (findInterface(name) != nullptr) {
        return ZPSDK_HOST_ALREADY_EXISTS;
    }
    Interface& entry = interfaces.emplace_back(static_cast<Module*>(module), name);
    try {
        if (isDspInterface(name, size)) {
            zpsdk_dsp_interface own{};
            std::memcpy(&own, table, sizeof own);
            entry.table = &host::openOffer(own, module);
        } else {
            const auto* bytes = static_cast<const char*>(table);
            entry.copy.assign(bytes, bytes + size);
            entry.table = entry.copy.data();
        }
    } catch (const std::bad_alloc&) {
        interfaces.pop_back();
        throw;
    }
    *outRegistration = &entry;
    return ZPSDK_SUCCESS;
} catch (const std::bad_alloc&) {
    return ZPSDK_HOST_OUT_OF_MEMORY;
}

void unregisterInterface(void* registration, void* /*reserved*/) {
    const std::lock_guard lock(stateMutex);
    interfaces.remove_if([&](const Interface& entry) {
        if (&entry != registration) {
            return false;
        }
        host::withdrawOffer(entry.module);
        return true;
    });
}

zpsdk_result acquireInterface(const char* name, void* /*reserved*/, void* /*reserved*/,
                              const void** outInterface) {
    if (name == nullptr || outInterface == nullptr) {
        return ZPSDK_HOST_INVALID_ARGUMENT;
    }
    const std::lock_guard lock(stateMutex);
    *outInterface = findInterface(name);
    return *outInterface != nullptr ? ZPSDK_SUCCESS : ZPSDK_HOST_NOT_FOUND;
}

// Modules don't sign off, and one that is down may have been unloaded. One that offers an interface
// is up.
Module* anyRunningModule() {
    const std::lock_guard lock(stateMutex);
    const auto found = std::ranges::find_if(
        interfaces, [](const Interface& entry) { return entry.module->load() != nullptr; });
    return found != interfaces.end() ? found->module : nullptr;
}

constexpr ManagerHandle kManager{
    .magic = ZPSDK_MANAGER_MAGIC,
    .version = ZPSDK_VERSION,
    .register_module = registerModule,
    .module_in_use = moduleInUse,
    .register_interface = registerInterface,
    .unregister_interface = unregisterInterface,
    .acquire_interface = acquireInterface,
};

}  // namespace

uint32_t zpsdk_manager_tls_index;

const ManagerHandle* zpsdk_host_manager() {
    return &kManager;
}

zpsdk_result zpsdk_manager_initialize(const ManagerHandle* /*manager*/) {
    const std::lock_guard lock(stateMutex);
    ++startCount;
    return ZPSDK_SUCCESS;
}

zpsdk_result zpsdk_manager_shutdown() {
    const std::lock_guard lock(stateMutex);
    if (startCount == 0) {
        return ZPSDK_HOST_NOT_INITIALIZED;
    }
    --startCount;
    return ZPSDK_SUCCESS;
}

uint32_t zpsdk_host_start_count() {
    const std::lock_guard lock(stateMutex);
    return startCount;
}

// A module that refuses stays up, and can be shut down again.
zpsdk_result zpsdk_host_force_shutdown() {
    while (Module* module = anyRunningModule()) {
        while (void* handle = host::anyHandleOf(module)) {
            zpsdk_manager_handle_release(handle);
        }
        const zpsdk_shutdown_callback shutDown = module->exchange(nullptr);
        if (const zpsdk_result result = shutDown(); result != ZPSDK_SUCCESS) {
            module->store(shutDown);
            return result;
        }
        host::withdrawOffer(module);
    }
    return ZPSDK_SUCCESS;
}
