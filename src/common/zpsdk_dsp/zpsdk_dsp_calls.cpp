#include "common/zpsdk_dsp/zpsdk_dsp_calls.h"

#include <atomic>
#include <utility>

namespace zpsdk {
namespace {

// The outermost calls under way, on every thread. With `closing` it makes a handshake in which
// every access is sequentially consistent: a call counts itself before it looks whether a shutdown
// is closing, and a shutdown closes before it looks at the count, so that at least one of the two
// sees the other.
std::atomic<std::uint32_t> outermostCalls;
std::atomic<bool> closing;

// The calls of this thread that have begun and not returned, lifecycle calls included.
thread_local std::uint32_t depth = 0;
thread_local bool lifecycleLockHeld = false;
thread_local PendingRelease* pending = nullptr;

void enterOutermost() {
    for (;;) {
        outermostCalls.fetch_add(1);
        if (!closing.load()) {
            return;
        }
        outermostCalls.fetch_sub(1);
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

ModuleCall::ModuleCall() {
    if (depth++ == 0) {
        enterOutermost();
    }
}

ModuleCall::~ModuleCall() {
    if (depth == 1) {
        releasePending();
    }
    if (--depth == 0) {
        outermostCalls.fetch_sub(1);
    }
}

void ModuleCall::releaseAfterwards(PendingRelease& record) {
    record.next = std::exchange(pending, &record);
}

LifecycleCall::LifecycleCall() : nested_(depth++ > 0) {}

LifecycleCall::~LifecycleCall() {
    if (depth == 1) {
        releasePending();
    }
    --depth;
}

LifecycleLock::LifecycleLock(SpinLock& word) : guard_(word) {
    lifecycleLockHeld = true;
}

LifecycleLock::~LifecycleLock() {
    lifecycleLockHeld = false;
}

bool LifecycleLock::heldHere() {
    return lifecycleLockHeld;
}

Closing::Closing() {
    closing.store(true);
    callsUnderWay_ = outermostCalls.load() != 0;
}

Closing::~Closing() {
    closing.store(false);
    closing.notify_all();
}

}  // namespace zpsdk
