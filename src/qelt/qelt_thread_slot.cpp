#include "qelt/qelt_thread_slot.h"

#include <utility>

namespace zpsdk {
namespace {

bool indexIsOurs = false;  // guarded by the thread module's spin lock

void freeCallingThreadsRecord(platform::TlsIndex index) {
    const HostPtr<ThreadRecord> record(static_cast<ThreadRecord*>(platform::tlsValue(index)));
    if (record == nullptr) {
        return;
    }
    platform::setTlsValue(index, nullptr);
    for (const ThreadRecord::Entry& entry : record->entries) {
        if (entry.value != nullptr && entry.destructor != nullptr) {
            entry.destructor(entry.value);
        }
    }
}

}  // namespace

ResultCode acquireThreadSlot() {
    if (zpsdk_manager_tls_index != platform::kNoTlsIndex) {
        return kOk;
    }
    zpsdk_manager_tls_index = platform::allocateTlsIndex();
    indexIsOurs = zpsdk_manager_tls_index != platform::kNoTlsIndex;
    return indexIsOurs ? kOk : errorCode(Package::thread, Reason::noThreadSlot);
}

ResultCode releaseThreadSlot() {
    if (std::exchange(indexIsOurs, false) && zpsdk_manager_tls_index != platform::kNoTlsIndex) {
        freeCallingThreadsRecord(zpsdk_manager_tls_index);
        platform::freeTlsIndex(std::exchange(zpsdk_manager_tls_index, platform::kNoTlsIndex));
    }
    return kOk;
}

}  // namespace zpsdk
