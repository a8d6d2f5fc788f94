// The manager record: which modules are up, and the interfaces they offer each other.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "services.h"

namespace {

// A module's handle is its entry in `modules`, which has one for each area.
struct Module {
    std::atomic<zpsdk_shutdown_callback> shutDown;
    host::StartUps startUps;
};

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
    modules[area].shutDown = forcedShutdown;
    ++modules[area].startUps.latest;
    *outModule = &modules[area];
    return ZPSDK_SUCCESS;
}

// The module that this thread's forced shutdown is asking to go down, until the module asks back.
thread_local const Module* forcing = nullptr;

// A module that a forced shutdown takes down asks once it has agreed to go down, and its handles
// are released then, while it can still free what they hold. Only that first question is the
// forced shutdown's: a log line of the module may start it again and shut it down as usual.
uint32_t moduleInUse(void* module) {
    if (module != nullptr && module == forcing) {
        forcing = nullptr;
        host::endStartUp(module, host::startUpOf(module), true);
        return 0;
    }
    return module != nullptr && host::stillInUse(module) ? ZPSDK_HOST_IN_USE : 0;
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
// is up. Gives how many were found.
std::size_t runningModules(std::array<Module*, std::tuple_size_v<decltype(modules)>>& found) {
    const std::lock_guard lock(stateMutex);
    std::size_t count = 0;
    for (Module& module : modules) {
        const auto offers = [&](const Interface& entry) { return entry.module == &module; };
        if (module.shutDown.load() != nullptr && std::ranges::any_of(interfaces, offers)) {
            found[count++] = &module;
        }
    }
    return count;
}

struct Answer {
    zpsdk_result result;
    bool askedBack;
};

// The modules whose shutdown callbacks run on this thread, innermost first. One whose callback
// forces a shutdown itself is not asked again, but answered as one that is down.
struct Asked {
    const Module* module;
    const Asked* outer;
};

thread_local const Asked* askedHere = nullptr;

// The callback's answer, and whether the module asked back. What the callback throws counts as
// the answer ZPSDK_HOST_MODULE_FAILED; either way `forcing` is as it was before.
Answer askToGoDown(Module* module) {
    for (const Asked* each = askedHere; each != nullptr; each = each->outer) {
        if (each->module == module) {
            return {ZPSDK_MODULE_DOWN, false};
        }
    }
    const Asked asked{module, std::exchange(askedHere, &asked)};
    const Module* outer = std::exchange(forcing, module);
    Answer answer{ZPSDK_HOST_MODULE_FAILED, false};
    try {
        answer.result = module->shutDown.load()();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a refusal, with nothing released
    }
    answer.askedBack = forcing != module;
    forcing = outer;
    askedHere = asked.outer;
    return answer;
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

host::StartUps* host::startUpsOf(const void* module) {
    const auto* first = static_cast<const void*>(modules.data());
    const auto* end = static_cast<const void*>(modules.data() + modules.size());
    if (std::less<>()(module, first) || !std::less<>()(module, end)) {
        return nullptr;
    }
    return &modules[static_cast<const Module*>(module) - modules.data()].startUps;
}

uint32_t host::startUpOf(const void* module) {
    const StartUps* startUps = startUpsOf(module);
    return startUps != nullptr ? startUps->latest.load() : 0;
}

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

// Each module is asked first, and its handles are released only once it has agreed to go down: one
// that refuses, because a call is under way in it, keeps them and stays up. One that asked back has
// agreed and is down, whatever its callback answers after.
zpsdk_result zpsdk_host_force_shutdown() {
    std::array<Module*, std::tuple_size_v<decltype(modules)>> running{};
    for (Module* module : std::span(running).first(runningModules(running))) {
        const uint32_t startUp = host::startUpOf(module);
        const auto [result, askedBack] = askToGoDown(module);
        if (askedBack || result == ZPSDK_MODULE_DOWN) {
            continue;
        }
        if (result != ZPSDK_SUCCESS) {
            return result;
        }
        host::endStartUp(module, startUp, true);
    }
    return ZPSDK_SUCCESS;
}
