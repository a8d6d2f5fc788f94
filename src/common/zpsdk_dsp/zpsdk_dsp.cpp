// The module's start-up and shutdown.
#include "common/zpsdk_dsp/zpsdk_dsp.h"

#include <array>
#include <atomic>
#include <optional>

#include "common/zpsdk_dsp/dsp_registry.h"
#include "common/zpsdk_dsp/dsp_result.h"
#include "common/zpsdk_dsp/zpsdk_dsp_calls.h"
#include "common/zpsdk_dsp/zpsdk_dsp_intf.h"
#include "qelt/qelt_fingerprint/qelt_fingerprint.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_modules.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"zpsdk_dsp", Package::dsp};
constexpr const char* kModuleName = "ZPSDK DSP";
constexpr const char* kModuleVersion = "3.06.1.3084";
constexpr const char* kBuildDate = "2015-01-15 20:41-0800";

// What a shutdown answers where a call is under way, as a host answers that counts it as a user.
constexpr ResultCode kCallUnderWay = 1;

// Everything below is changed only under the lock.
SpinLock moduleLock;
std::atomic<std::uint32_t> initializeCount;
std::atomic<std::uint32_t> startNumber;
const ManagerHandle* host = nullptr;
HostLinks links;
std::optional<void*> interfaceRegistration;

constexpr std::array kServices{
    Service{[] { return zpsdk_manager_initialize(host); }, kHostService.stop},
    kStringService,
    kThreadService,
    kDatatypesService,
    kHdoService,
    kUtilsService,
    kFingerprintService,
    kPathsService,
};

// These lines go to the SDK's log area as well as to ours.
template <typename... Arguments>
void announce(std::uint32_t category, const char* format, Arguments... arguments) {
    for (const Package area : {Package::dsp, Package::sdk}) {
        logLine(0, nullptr, category, areaCode(area), format, arguments...);
    }
}

template <typename Interface>
const Interface* acquire(const char* name) {
    const void* table = nullptr;
    requireOk(host->acquire_interface(name, nullptr, nullptr, &table));
    require(table != nullptr, softCode(Package::dsp, Reason::notFound));
    return static_cast<const Interface*>(table);
}

template <typename Interface>
void release(const Interface* acquired) {
    if (acquired != nullptr) {
        acquired->release_interface(acquired);
    }
}

// Undoes as much of joinHost as was done.
void leaveHost() {
    announce(ZPSDK_LOG_INFO, "DSP Shutdown");
    dsp_registry_free();
    release(links.handles);
    release(links.errors);
    if (interfaceRegistration) {
        host->unregister_interface(*interfaceRegistration, nullptr);
    }
    interfaceRegistration.reset();
    links = {};
    host = nullptr;
}

// Once the module counts as down, or has never come up.
void takeDown() {
    leaveHost();
    stopServices(kServices);
}

void announceStayingUp() {
    announce(ZPSDK_LOG_ERROR, "DSP Shutdown Failed: services still in use");
}

// The host's answer, 0 when nothing uses the module. Any other is logged.
std::uint32_t askForUsers() {
    const std::uint32_t users = host->module_in_use(links.module);
    if (users != 0) {
        announceStayingUp();
    }
    return users;
}

// Decides, while new calls wait, whether the module may go down, and where it may, counts it as
// down before they go on, so that they are refused. It may not while a call is under way on another
// thread, whatever the host says, since that call may be opening a stream; unless `forced`, it may
// not while the host reports users either. Gives the users, or kCallUnderWay. It writes no line, so
// that no log callback holds the calls up.
std::uint32_t decideGoingDown(bool forced) {
    const Closing closing;
    if (closing.callsUnderWay()) {
        return kCallUnderWay;
    }
    const std::uint32_t users = forced ? 0 : host->module_in_use(links.module);
    if (users == 0) {
        initializeCount = 0;
    }
    return users;
}

// Nothing is released unless the module goes down. Once it has agreed, it asks the host whether it
// is in use, as every shutdown does; the answer is not consulted, and the host of zpsdk/host.h
// releases the module's handles there, while the module can still free what they hold.
ResultCode zpsdk_dsp_shutdown_callback() {
    return outcomeOf(Package::dsp, [&] {
        // A call under way on this thread uses the module, and may be inside the lock's holder.
        require(!ModuleCall::underWayHere() && !LifecycleLock::heldHere(), dspError(kCallUnderWay));
        const LifecycleLock guard(moduleLock);
        require(initializeCount > 0, kNotStarted);
        require(decideGoingDown(true) == 0, dspError(kCallUnderWay));
        host->module_in_use(links.module);
        takeDown();
    });
}

void connectModule() {
    void* registration = nullptr;
    requireOk(zpsdk_dsp_register_interface(*host, links.module, &registration));
    interfaceRegistration = registration;
    links.handles = acquire<HandleManagerInterface>(ZPSDK_HANDLE_MANAGER_INTERFACE);
    links.errors = acquire<ErrorInfoInterface>(ZPSDK_ERROR_INFO_INTERFACE);
    requireOk(dsp_registry_build());
    announce(ZPSDK_LOG_INFO, "DSP Initialize: Version %s  Built %s", kModuleVersion, kBuildDate);
}

void joinHost() {
    requireOk(host->register_module(static_cast<std::uint32_t>(Package::dsp), kModuleName,
                                    zpsdk_dsp_shutdown_callback, &links.module));
    if (const ResultCode code = outcomeOf(Package::dsp, connectModule); code != kOk) {
        // A module that never came up can't stay for its users, so they only show in the log.
        askForUsers();
        throw Failure{code};
    }
}

ResultCode startUp(const ManagerHandle& record) {
    ++startNumber;
    host = &record;
    if (const ResultCode code = startServices(kServices); code != kOk) {
        leaveHost();
        return code;
    }
    const ResultCode code = outcomeOf(Package::dsp, joinHost);
    if (code != kOk) {
        takeDown();
    }
    return code;
}

struct Outcome {
    ResultCode result = kOk;
    const char* message = nullptr;
    ResultCode rawResult = result;
};

Outcome initialize(const ManagerHandle* record) {
    if (record == nullptr) {
        return {ZPSDK_DSP_INVALID_ARGUMENT, "given manager handle was null"};
    }
    if (record->magic != ZPSDK_MANAGER_MAGIC) {
        return {ZPSDK_DSP_UNKNOWN_HANDLE};
    }
    if (!qelt_string_equal(record->version, ZPSDK_VERSION, true)) {
        return {ZPSDK_DSP_WRONG_HANDLE, "given manager handle was from a different version SDK"};
    }
    if (LifecycleLock::heldHere()) {
        return {ZPSDK_DSP_INVALID_STATE, "called while this thread starts or stops the module"};
    }
    // The count is read again under the lock: where the module went down meanwhile, the lock is
    // taken once more with blocks for the start-up.
    for (bool reserving = initializeCount == 0;; reserving = true) {
        const LifecycleLock guard(moduleLock, reserving);
        if (initializeCount == 0 && !reserving) {
            continue;
        }
        if (initializeCount == 0) {
            if (const ResultCode code = report(kSource, startUp(*record)); code != kOk) {
                return {.result = ZPSDK_DSP_START_FAILED, .rawResult = code};
            }
        }
        ++initializeCount;
        return {};
    }
}

// The last one is refused while a call is under way without waiting for it; one from inside a call
// is the last where it finds the count at 1. One made while this thread holds the lock, from an
// allocation of a start-up say, is refused before it waits for itself.
void countDown() {
    const auto refuse = [](ResultCode users) {
        announceStayingUp();
        throw Failure{users};
    };
    if (LifecycleLock::heldHere()) {
        refuse(kCallUnderWay);
    }
    const LifecycleLock guard(moduleLock);
    require(initializeCount > 0, kNotStarted);
    if (initializeCount > 1) {
        --initializeCount;
        return;
    }
    if (ModuleCall::underWayHere()) {
        refuse(kCallUnderWay);
    }
    if (const std::uint32_t users = decideGoingDown(false); users != 0) {
        refuse(users);
    }
    takeDown();
}

}  // namespace

std::uint32_t zpsdk_dsp_is_initialized() {
    return initializeCount;
}

const HostLinks& hostLinks() {
    return links;
}

std::uint32_t zpsdk_dsp_start_number() {
    return startNumber;
}

}  // namespace zpsdk

using namespace zpsdk;

// A call that a log line of these makes into the module counts for itself.
zpsdk_result zpsdk_dsp_initialize(const ManagerHandle* manager) {
    traceCall(__func__);
    const Outcome outcome = initialize(manager);
    zpsdk_manager_set_error(outcome.result, outcome.rawResult, __func__, outcome.message);
    return report({__func__, Package::dsp}, outcome.result, 0);
}

zpsdk_result zpsdk_dsp_shutdown() {
    traceCall(__func__);
    const ResultCode code = outcomeOf(Package::dsp, countDown);
    return report({__func__, Package::dsp}, code == kOk ? kOk : dspError(code), 0);
}

const char* zpsdk_dsp_get_version() {
    traceCall(__func__);
    return kModuleVersion;
}

const char* zpsdk_dsp_get_build_date() {
    traceCall(__func__);
    return kBuildDate;
}
