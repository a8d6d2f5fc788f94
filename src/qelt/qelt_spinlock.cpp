#include "qelt/qelt_spinlock.h"

#include "platform/threads.h"
#include "qelt/qelt_log.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"qelt_spinlock", Package::spinLock};
constexpr std::uint32_t kAttemptsPerTimeSlice = 4000;

}  // namespace

ResultCode qelt_spinlock_lock(SpinLock* word) {
    if (word == nullptr) {
        return report(kSource, Reason::invalidArgument);
    }
    for (std::uint32_t attempt = 1; word->exchange(1, std::memory_order_acquire) == 1; ++attempt) {
        if (attempt % kAttemptsPerTimeSlice == 0) {
            platform::yieldThread();
        }
    }
    return kOk;
}

ResultCode qelt_spinlock_unlock(SpinLock* word) {
    if (word == nullptr || word->exchange(0, std::memory_order_release) != 1) {
        return report(kSource, Reason::invalidArgument);
    }
    return kOk;
}

}  // namespace zpsdk
