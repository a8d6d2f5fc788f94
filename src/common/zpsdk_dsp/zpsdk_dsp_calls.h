// The calls under way in the module, which its last shutdown must not pass. A call that a callback
// makes back into the module, on the thread of the call that runs the callback, is part of that
// call: it neither waits for it nor is counted apart.
#pragma once

#include <cstdint>

#include "qelt/qelt_memory.h"
#include "qelt/qelt_spinlock.h"

namespace zpsdk {

// A record that the call under way on this thread, or one that it is inside, may still be using
// when it is released: a callback may release the stream whose write called it. It is destroyed
// when the outermost call of the thread returns.
struct PendingRelease {
    void (*destroy)(void* record);
    void* record;
    PendingRelease* next = nullptr;
};

// The entry of a record that makeHost made, for it to hold.
template <typename Record>
PendingRelease pendingReleaseOf(Record* record) {
    return {[](void* pending) { deleteHost(static_cast<Record*>(pending)); }, record};
}

// From the entry of a stream function or a function of the interface table to its return. While
// a last shutdown decides, a thread's outermost call waits for it, which takes no longer than the
// shutdown's own work: the shutdown waits for no call.
class ModuleCall {
public:
    ModuleCall();
    ~ModuleCall();
    ModuleCall(const ModuleCall&) = delete;
    ModuleCall& operator=(const ModuleCall&) = delete;

    // Queues `record` for the return of the thread's outermost call.
    static void releaseAfterwards(PendingRelease& record);
};

// Initialise, shutdown and the forced shutdown, from their entry to their return. They are not
// counted as calls under way, but a call that one of their log lines makes back into the module
// is part of them.
class LifecycleCall {
public:
    LifecycleCall();
    ~LifecycleCall();
    LifecycleCall(const LifecycleCall&) = delete;
    LifecycleCall& operator=(const LifecycleCall&) = delete;

    // Whether it was made from inside another call of the module on this thread.
    [[nodiscard]] bool nested() const { return nested_; }

private:
    bool nested_;
};

// The module's spin lock, held by initialise, shutdown and the forced shutdown. It is neither
// recursive nor fair, so a lifecycle call from a log line of one that holds it must not wait.
class LifecycleLock {
public:
    explicit LifecycleLock(SpinLock& word);
    ~LifecycleLock();
    LifecycleLock(const LifecycleLock&) = delete;
    LifecycleLock& operator=(const LifecycleLock&) = delete;

    // Whether this thread holds it.
    [[nodiscard]] static bool heldHere();

private:
    SpinLockGuard guard_;
};

// Held by a shutdown that may take the module down, from before it asks the host for users until
// the module is down or stays up. New calls wait meanwhile; the shutdown goes on only where no
// call is under way on another thread.
class Closing {
public:
    Closing();
    ~Closing();
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;

    [[nodiscard]] bool callsUnderWay() const { return callsUnderWay_; }

private:
    bool callsUnderWay_;
};

}  // namespace zpsdk
