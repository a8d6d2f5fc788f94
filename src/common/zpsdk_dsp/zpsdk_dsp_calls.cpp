#include "common/zpsdk_dsp/zpsdk_dsp_calls.h"

#include <atomic>
#include <utility>

namespace zpsdk {
namespace {

// The counting calls under way, on every thread. With `closing` it makes a handshake in which
// every access is sequentially consistent: a call counts itself before it looks whether a shutdown
// is closing, and a shutdown closes before it looks at the count, so that at least one of the two
// sees the other.
std::atomic<std::uint32_t> countingCalls;
std::atomic<bool> closing;

thread_local bool counted = false;
thread_local PendingRelease* pending = nullptr;
thread_local const HandleCall* innermostHandleCall = nullptr;

void enter(ModuleCall::Entry entry) {
    for (;;) {
        countingCalls.fetch_add(1);
        if (entry == ModuleCall::Entry::atOnce || !closing.load()) {
            return;
        }
        countingCalls.fetch_sub(1);
        closing.wait(true);
    }
}

// Destroying a record may release more.
void releasePending() {
    while (PendingRelease* record = std::exchange(pending, nullptr)) {
        while (record != nullptr) {
            const PendingRelease& due = *std::exchange(record, record->next);
            due.destroy(due.record);
        }
    }
}

}  // namespace

ModuleCall::ModuleCall(Entry entry) : counts_(!counted) {
    if (counts_) {
        enter(entry);
        counted = true;
    }
}

ModuleCall::~ModuleCall() {
    if (counts_) {
        releasePending();
        counted = false;
        countingCalls.fetch_sub(1);
    }
}

bool ModuleCall::underWayHere() {
    return counted;
}

void ModuleCall::releaseAfterwards(PendingRelease& record) {
    record.next = std::exchange(pending, &record);
}

HandleCall::HandleCall(const void* handle)
    : handle_(handle), outer_(std::exchange(innermostHandleCall, this)) {}

HandleCall::~HandleCall() {
    innermostHandleCall = outer_;
}

bool HandleCall::refused(Use use) const {
    for (const HandleCall* call = outer_; call != nullptr; call = call->outer_) {
        if (call->handle_ == handle_) {
            return use == Use::writes;
        }
    }
    return false;
}

Closing::Closing() {
    closing.store(true);
    callsUnderWay_ = countingCalls.load() != 0;
}

Closing::~Closing() {
    closing.store(false);
    closing.notify_all();
}

}  // namespace zpsdk
