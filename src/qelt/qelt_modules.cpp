#include "qelt/qelt_modules.h"

#include <array>
#include <utility>

#include "qelt/qelt_thread.h"
#include "qelt/qelt_thread_slot.h"

namespace zpsdk {
namespace {

// The random module's generator is not part of this library, so only its locks are ever made.
struct RandomState {
    RecursiveMutex* mutex;
    Event* event;
    std::array<void*, 2> hostObjects;
} randomState;

ResultCode createRandomLocks() {
    MutexPtr mutex;
    if (const ResultCode code = qelt_mutex_create(OutPtr(mutex)); code != kOk) {
        return code;
    }
    const ResultCode code = qelt_event_create(&randomState.event, false, false);
    if (code != kOk && code != errorCode(Package::thread, Reason::alreadyExists)) {
        return code;
    }
    randomState.mutex = mutex.release();
    return kOk;
}

ResultCode deleteRandomLocks() {
    const RandomState state = std::exchange(randomState, {});
    qelt_mutex_delete(state.mutex);
    qelt_event_delete(state.event);
    for (void* object : state.hostObjects) {
        zpsdk_manager_handle_release(object);
    }
    return kOk;
}

ResultCode tryRandomPlatform() {
    qelt_random_platform_initialize();
    return kOk;
}

constexpr Service kThreadSlotService{acquireThreadSlot, releaseThreadSlot};
constexpr Service kRandomLocksService{createRandomLocks, deleteRandomLocks};
constexpr Service kOptionalRandomPlatformService{tryRandomPlatform, qelt_random_platform_shutdown};

template <const Service&... kServices>
constexpr std::array kNeeds{kServices...};

// What each module starts, in order. There are no circles, so nested start-ups can't deadlock.
constinit Lifecycle stringModule{"qelt_string", kNeeds<kHostService>};
constinit Lifecycle threadModule{"qelt_thread", kNeeds<kHostService, kThreadSlotService>};
constinit Lifecycle platformModule{"qelt_platform", kNeeds<kHostService>};
constinit Lifecycle timeModule{"qelt_time", kNeeds<kHostService, kStringService>};
constinit Lifecycle randomPlatformModule{
    "qelt_random_platform",
    kNeeds<kHostService, kThreadService, kStringService, kPlatformService, kRandomLocksService>};
constinit Lifecycle randomModule{"qelt_random_common", kNeeds<kOptionalRandomPlatformService>};
constinit Lifecycle md5Module{"qelt_md5", kNeeds<kHostService, kStringService>};
constinit Lifecycle pathsModule{"qelt_paths", kNeeds<kHostService, kStringService>};
constinit Lifecycle datatypesModule{
    "qelt_datatypes", kNeeds<kHostService, kThreadService, kStringService, kRandomService>};
constinit Lifecycle utilsModule{"qelt_utils",
                                kNeeds<kHostService, kStringService, kRandomService, kMd5Service>};
constinit Lifecycle xmlModule{"qelt_xml", kNeeds<kHostService, kStringService, kTimeService>};
constinit Lifecycle hdoModule{
    "qelt_hdo",
    kNeeds<kHostService, kStringService, kThreadService, kDatatypesService, kXmlService>};
constinit Lifecycle compressionModule{"qelt_compression",
                                      kNeeds<kHostService, kStringService, kTimeService>};

}  // namespace

// clang-format off
ResultCode qelt_string_initialize() { return stringModule.initialize(); }
ResultCode qelt_string_shutdown() { return stringModule.shutdown(); }
ResultCode qelt_thread_initialize() { return threadModule.initialize(); }
ResultCode qelt_thread_shutdown() { return threadModule.shutdown(); }
ResultCode qelt_platform_initialize() { return platformModule.initialize(); }
ResultCode qelt_platform_shutdown() { return platformModule.shutdown(); }
ResultCode qelt_time_initialize() { return timeModule.initialize(); }
ResultCode qelt_time_shutdown() { return timeModule.shutdown(); }
ResultCode qelt_random_platform_initialize() { return randomPlatformModule.initialize(); }
ResultCode qelt_random_platform_shutdown() { return randomPlatformModule.shutdown(); }
ResultCode qelt_random_initialize() { return randomModule.initialize(); }
ResultCode qelt_random_shutdown() { return randomModule.shutdown(); }
ResultCode qelt_md5_initialize() { return md5Module.initialize(); }
ResultCode qelt_md5_shutdown() { return md5Module.shutdown(); }
ResultCode qelt_paths_initialize() { return pathsModule.initialize(); }
ResultCode qelt_paths_shutdown() { return pathsModule.shutdown(); }
ResultCode qelt_datatypes_initialize() { return datatypesModule.initialize(); }
ResultCode qelt_datatypes_shutdown() { return datatypesModule.shutdown(); }
ResultCode qelt_utils_initialize() { return utilsModule.initialize(); }
ResultCode qelt_utils_shutdown() { return utilsModule.shutdown(); }
ResultCode qelt_xml_initialize() { return xmlModule.initialize(); }
ResultCode qelt_xml_shutdown() { return xmlModule.shutdown(); }
ResultCode qelt_hdo_initialize() { return hdoModule.initialize(); }
ResultCode qelt_hdo_shutdown() { return hdoModule.shutdown(); }
ResultCode qelt_compression_initialize() { return compressionModule.initialize(); }
ResultCode qelt_compression_shutdown() { return compressionModule.shutdown(); }

std::uint32_t qelt_datatypes_is_initialized() { return datatypesModule.count(); }
std::uint32_t qelt_xml_is_initialized() { return xmlModule.count(); }
std::uint32_t qelt_compression_is_initialized() { return compressionModule.count(); }
// clang-format on

}  // namespace zpsdk
