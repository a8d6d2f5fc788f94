// Reference-counted start-up and shutdown, which every module of the library has.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "qelt/qelt_log.h"
#include "qelt/qelt_spinlock.h"

namespace zpsdk {

// These two are bare numbers, without severity or package.
constexpr auto kStartFailed = static_cast<ResultCode>(Reason::startFailed);
constexpr auto kNotStarted = static_cast<ResultCode>(Reason::notInitialized);

// Something a module needs while it is up: another module, the host, or work of its own.
struct Service {
    ResultCode (*start)();
    ResultCode (*stop)();
};

inline constexpr Service kHostService{[] { return zpsdk_manager_initialize(nullptr); },
                                      [] { return zpsdk_manager_shutdown(); }};

// Starts the services in order. If one fails, those before it are stopped and its code is returned.
ResultCode startServices(std::span<const Service> services);

// Stops them in reverse order.
void stopServices(std::span<const Service> services);

class Lifecycle {
public:
    constexpr Lifecycle(const char* sourceName, std::span<const Service> services)
        : sourceName_(sourceName), services_(services) {}

    // kOk, or kStartFailed with nothing left started. Only the first call starts the services.
    ResultCode initialize();

    // kOk, or kNotStarted. Only the last call stops the services.
    ResultCode shutdown();

    [[nodiscard]] std::uint32_t count() const { return count_; }

private:
    const char* sourceName_;
    std::span<const Service> services_;
    SpinLock lock_{0};
    std::atomic<std::uint32_t> count_{0};
};

}  // namespace zpsdk
