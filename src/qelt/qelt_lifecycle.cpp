#include "qelt/qelt_lifecycle.h"

#include <algorithm>

namespace zpsdk {

ResultCode startServices(std::span<const Service> services) {
    for (std::size_t started = 0; started < services.size(); ++started) {
        if (const ResultCode code = services[started].start(); code != kOk) {
            stopServices(services.first(started));
            return code;
        }
    }
    return kOk;
}

void stopServices(std::span<const Service> services) {
    std::for_each(services.rbegin(), services.rend(), [](const Service& each) { each.stop(); });
}

ResultCode Lifecycle::initialize() {
    const SpinLockGuard guard(lock_);
    if (count_ == 0) {
        if (const ResultCode code = startServices(services_); code != kOk) {
            report({sourceName_, packageOf(code)}, code);
            return kStartFailed;
        }
    }
    ++count_;
    return kOk;
}

ResultCode Lifecycle::shutdown() {
    const SpinLockGuard guard(lock_);
    if (count_ == 0) {
        return kNotStarted;
    }
    if (count_ == 1) {
        stopServices(services_);
    }
    --count_;
    return kOk;
}

}  // namespace zpsdk
