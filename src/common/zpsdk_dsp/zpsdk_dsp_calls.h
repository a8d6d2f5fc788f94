// The calls under way in the module, which its last shutdown must not pass. Two rules hold them:
// every entry into the module, from any thread and from inside any callback, is counted by a
// ModuleCall unless one that counts already covers its thread; and no log callback runs while the
// module's lifecycle lock is held.
#pragma once

#include <cstdint>

#include "qelt/qelt_log.h"
#include "qelt/qelt_memory.h"
#include "qelt/qelt_spinlock.h"

namespace zpsdk {

// A record that the call under way on this thread, or one that it is inside, may still be using
// when it is released: a callback may release the stream whose write called it. It is destroyed
// when the thread's counting call returns.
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

// From the entry of a function of the module to its return. Only the first on a thread counts;
// those that its callbacks make are part of it. Initialise, shutdown and the forced shutdown are
// not calls of this kind: they are serialised by the lifecycle lock, and the calls that their log
// lines make count for themselves.
class ModuleCall {
public:
    // How a counting call enters while a last shutdown decides whether the module may go down.
    enum class Entry {
        // It waits for the decision, which takes one question to the host and writes no line.
        afterDecision,
        // A release, which the host counts as a user until it returns, so that a host that holds
        // a lock of its own around it can't meet the shutdown's question in a deadlock.
        atOnce,
    };

    explicit ModuleCall(Entry entry = Entry::afterDecision);
    ~ModuleCall();
    ModuleCall(const ModuleCall&) = delete;
    ModuleCall& operator=(const ModuleCall&) = delete;

    // Whether this is the call that counts for its thread: one from outside the module.
    [[nodiscard]] bool counts() const { return counts_; }

    // Whether a call under way on this thread uses the module.
    [[nodiscard]] static bool underWayHere();

    // Queues `record` for the return of the thread's counting call.
    static void releaseAfterwards(PendingRelease& record);

private:
    bool counts_;
};

// From the entry of a call on one stream or session to its return, on this thread. A write or an
// end of write that a callback of the call makes on the same stream or session is refused: the
// engine is in the middle of the outer call's data.
class HandleCall {
public:
    enum class Use { reads, writes };

    explicit HandleCall(const void* handle);
    ~HandleCall();
    HandleCall(const HandleCall&) = delete;
    HandleCall& operator=(const HandleCall&) = delete;

    // Whether this call, which makes that use of its handle, is refused: it writes and another
    // call on the handle is under way.
    [[nodiscard]] bool refused(Use use) const;

private:
    const void* handle_;
    const HandleCall* outer_;
};

// The module's spin lock, held by initialise, shutdown and the forced shutdown. No code of the
// application runs under it, since a callback may wait for another thread, which may be waiting for
// the lock: the lines that the thread writes meanwhile are held back until it is released, the
// memory that it allocates meanwhile is taken from the host before, and what it frees is freed
// after. Only the C++ runtime's heap is used under it, by the host's table of interfaces as the
// module registers and unregisters its own. A start-up passes `reserving`, and is given as many
// blocks as the last one took.
class LifecycleLock {
public:
    explicit LifecycleLock(SpinLock& word, bool reserving = false)
        : reserve_(reserving), guard_(word), holding_(reserve_) {}

    // Whether this thread holds the lock: a lifecycle call that it makes now would wait for itself.
    [[nodiscard]] static bool heldHere() { return holding; }

private:
    struct Holding {
        explicit Holding(MemoryReserve& reserve) : reserve_(reserve) {
            holding = true;
            reserve_.enter();
        }
        ~Holding() {
            reserve_.leave();
            holding = false;
        }
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;

        MemoryReserve& reserve_;
    };

    static inline thread_local bool holding = false;

    // In this order, so that the blocks are taken before the lines are held and freed after they
    // are written, and the lines are written once the lock is released: lines are held only while
    // no code of the application runs, so none of a call that an allocator or a callback makes.
    MemoryReserve reserve_;
    HeldLines lines_;
    SpinLockGuard guard_;
    Holding holding_;
};

// Held by a shutdown that may take the module down, from before it asks the host for users until
// the module is down or stays up. New calls wait meanwhile; the shutdown goes on only where no
// call is under way.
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
