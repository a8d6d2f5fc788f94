// The lock of the reference counts: it needs no start-up, and is neither fair nor recursive.
#pragma once

#include <atomic>
#include <cstdint>

#include "qelt/qelt_result.h"

namespace zpsdk {

// 0 when free, 1 when held.
using SpinLock = std::atomic<std::uint32_t>;

ResultCode qelt_spinlock_lock(SpinLock* word);

// An invalid argument when the word was not held. It is free afterwards either way.
ResultCode qelt_spinlock_unlock(SpinLock* word);

class SpinLockGuard {
public:
    explicit SpinLockGuard(SpinLock& word) : word_(word) { qelt_spinlock_lock(&word_); }
    ~SpinLockGuard() { qelt_spinlock_unlock(&word_); }
    SpinLockGuard(const SpinLockGuard&) = delete;
    SpinLockGuard& operator=(const SpinLockGuard&) = delete;

private:
    SpinLock& word_;
};

}  // namespace zpsdk
