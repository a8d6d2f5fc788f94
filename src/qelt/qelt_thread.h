// A recursive mutex, an event and a reader/writer lock. A null pointer is an invalid argument,
// except to the delete functions. Deleting what some thread holds or waits on is not allowed.
#pragma once

#include "platform/threads.h"
#include "qelt/qelt_memory.h"
#include "qelt/qelt_result.h"

namespace zpsdk {

struct RecursiveMutex;

ResultCode qelt_mutex_create(RecursiveMutex** out);
ResultCode qelt_mutex_delete(RecursiveMutex* mutex);
ResultCode qelt_mutex_lock(RecursiveMutex* mutex);
ResultCode qelt_mutex_unlock(RecursiveMutex* mutex);

using MutexPtr = Owned<RecursiveMutex, qelt_mutex_delete>;

using platform::Event;

ResultCode qelt_event_create(Event** out, bool signalled, bool manualReset);
ResultCode qelt_event_delete(Event* event);

using EventPtr = Owned<Event, qelt_event_delete>;

// Not recursive. A waiting writer holds new readers back, so a reader must not lock a second time.
struct RwLock;

ResultCode qelt_rwlock_create(RwLock** out);
ResultCode qelt_rwlock_delete(RwLock* lock);
ResultCode qelt_rwlock_read_lock(RwLock* lock);
ResultCode qelt_rwlock_write_lock(RwLock* lock);

// An invalid argument when there is neither a reader nor a writer.
ResultCode qelt_rwlock_unlock(RwLock* lock);

using RwLockPtr = Owned<RwLock, qelt_rwlock_delete>;

// Holds the lock of a container for a scope. A container made without one passes null.
template <typename Lock, ResultCode (*kLock)(Lock*), ResultCode (*kUnlock)(Lock*)>
class OptionalGuard {
public:
    explicit OptionalGuard(Lock* lock) : held_(lock) {
        if (lock != nullptr) {
            kLock(lock);
        }
    }

private:
    Owned<Lock, kUnlock> held_;
};

using MutexGuard = OptionalGuard<RecursiveMutex, qelt_mutex_lock, qelt_mutex_unlock>;
using ReadGuard = OptionalGuard<RwLock, qelt_rwlock_read_lock, qelt_rwlock_unlock>;
using WriteGuard = OptionalGuard<RwLock, qelt_rwlock_write_lock, qelt_rwlock_unlock>;

}  // namespace zpsdk
