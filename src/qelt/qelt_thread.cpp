#include "qelt/qelt_thread.h"

#include <atomic>
#include <mutex>

#include "qelt/qelt_guard.h"

namespace zpsdk {

struct RecursiveMutex {
    std::atomic<std::int32_t> holdsAndWaiters{0};
    std::atomic<std::uint32_t> owner{0};  // a thread id, 0 when free
    std::uint32_t depth = 0;              // touched by the owner only
    platform::Semaphore handOver;
};

struct RwLock {
    std::mutex writerGate;  // held by a writer throughout; taken before countMutex
    std::mutex countMutex;
    Event noReaders{true, Event::Reset::manual};
    std::uint32_t readers = 0;
    std::atomic<bool> writerHolds{false};
};

namespace {

constexpr LogSource kSource{"qelt_thread", Package::thread};
constexpr ResultCode kInvalidArgument = kSource.error(Reason::invalidArgument);

template <typename T, typename... Arguments>
ResultCode create(T** out, Arguments... arguments) {
    return catchingFailures(kSource, [&] {
        require(out != nullptr, kInvalidArgument);
        *out = makeHost<T>(arguments...).release();
    });
}

}  // namespace

ResultCode qelt_mutex_create(RecursiveMutex** out) {
    return create(out);
}

ResultCode qelt_mutex_delete(RecursiveMutex* mutex) {
    deleteHost(mutex);
    return kOk;
}

ResultCode qelt_mutex_lock(RecursiveMutex* mutex) {
    if (mutex == nullptr) {
        return report(kSource, kInvalidArgument);
    }
    const std::uint32_t self = platform::currentThreadId();
    if (++mutex->holdsAndWaiters > 1 && mutex->owner != self) {
        mutex->handOver.acquire();
    }
    ++mutex->depth;
    mutex->owner = self;
    return kOk;
}

ResultCode qelt_mutex_unlock(RecursiveMutex* mutex) {
    if (mutex == nullptr) {
        return report(kSource, kInvalidArgument);
    }
    const bool lastHold = --mutex->depth == 0;
    if (lastHold) {
        mutex->owner = 0;
    }
    if (--mutex->holdsAndWaiters != 0 && lastHold) {
        mutex->handOver.release();
    }
    return kOk;
}

ResultCode qelt_event_create(Event** out, bool signalled, bool manualReset) {
    return create(out, signalled, manualReset ? Event::Reset::manual : Event::Reset::automatic);
}

ResultCode qelt_event_delete(Event* event) {
    deleteHost(event);
    return kOk;
}

ResultCode qelt_rwlock_create(RwLock** out) {
    return create(out);
}

ResultCode qelt_rwlock_delete(RwLock* lock) {
    deleteHost(lock);
    return kOk;
}

ResultCode qelt_rwlock_read_lock(RwLock* lock) {
    if (lock == nullptr) {
        return report(kSource, kInvalidArgument);
    }
    const std::lock_guard gate(lock->writerGate);
    const std::lock_guard count(lock->countMutex);
    if (++lock->readers == 1) {
        lock->noReaders.reset();
    }
    return kOk;
}

ResultCode qelt_rwlock_write_lock(RwLock* lock) {
    if (lock == nullptr) {
        return report(kSource, kInvalidArgument);
    }
    lock->writerGate.lock();
    lock->noReaders.wait();
    lock->writerHolds = true;
    return kOk;
}

ResultCode qelt_rwlock_unlock(RwLock* lock) {
    if (lock == nullptr) {
        return report(kSource, kInvalidArgument);
    }
    if (lock->writerHolds.exchange(false)) {
        lock->writerGate.unlock();
        return kOk;
    }
    const std::lock_guard count(lock->countMutex);
    if (lock->readers == 0) {
        return report(kSource, kInvalidArgument);
    }
    if (--lock->readers == 0) {
        lock->noReaders.set();
    }
    return kOk;
}

}  // namespace zpsdk
