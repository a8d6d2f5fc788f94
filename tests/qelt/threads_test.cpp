/*
 * Locks, thread slots, module start-up and the locked map are put under load from several threads
 * at once. hammer() runs a round 2000 times in each of four threads, and the rounds yield in the
 * middle of their work so that a lock that fails to exclude shows up as a wrong count or value.
 * Totals are checked after hammer() has returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qelt/qelt_stringmap.h"
#include "qelt/qelt_thread.h"
#include "qelt/qelt_time.h"
#include "support/session.h"
#include "zpsdk/host.h"

namespace zpsdk {
namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 2000;

template <typename Round>
void hammer(Round round) {
    // The destructors of the threads join them, so hammer() returns only when all rounds are done.
    // That is what makes it sound to capture the caller's locals by reference.
    std::vector<std::jthread> threads(kThreads);
    for (std::jthread& thread : threads) {
        thread = std::jthread([&] {
            for (int i = 0; i < kRounds; ++i) {
                round(i);
            }
        });
    }
}

// Loses counts unless the caller excludes all others.
void incrementSlowly(int& counter) {
    const int seen = counter;
    // Another thread that gets in here reads the same old value, and one of the two increments is
    // lost.
    std::this_thread::yield();
    counter = seen + 1;
}

TEST(Locks, BadArgumentsAreRefused) {
    SpinLock word{0};
    EXPECT_EQ(qelt_spinlock_lock(nullptr), 0x901f0001);
    EXPECT_EQ(qelt_spinlock_unlock(&word), 0x901f0001);
    EXPECT_EQ(qelt_mutex_create(nullptr), 0x90020001);
    EXPECT_EQ(qelt_mutex_lock(nullptr), 0x90020001);
    EXPECT_EQ(qelt_mutex_delete(nullptr), kOk);
    RwLockPtr lock;
    qelt_rwlock_create(OutPtr(lock));
    EXPECT_EQ(qelt_rwlock_unlock(lock.get()), 0x90020001);
}

TEST(Locks, TheMutexIsHeldUntilItsOutermostUnlock) {
    MutexPtr mutex;
    qelt_mutex_create(OutPtr(mutex));
    int counter = 0;
    hammer([&](int /*round*/) {
        const MutexGuard outer(mutex.get());
        { const MutexGuard inner(mutex.get()); }
        incrementSlowly(counter);
    });
    EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(Locks, AWriterExcludesReadersAndWriters) {
    RwLockPtr lock;
    qelt_rwlock_create(OutPtr(lock));
    int counter = 0;
    hammer([&](int round) {
        if (round % 4 == 0) {
            const WriteGuard guard(lock.get());
            incrementSlowly(counter);
        } else {
            const ReadGuard guard(lock.get());
            const int seen = counter;
            std::this_thread::yield();
            // The count must stand still across the yield, or a writer got in beside this reader.
            ASSERT_EQ(counter, seen);
        }
    });
    // Every fourth round writes, which makes 500 for each thread and 2000 in all.
    EXPECT_EQ(counter, kThreads * kRounds / 4);
}

TEST(Locks, ReadersShare) {
    RwLockPtr lock;
    qelt_rwlock_create(OutPtr(lock));
    const ReadGuard guard(lock.get());
    // This hold is not released by its own thread. The unlock below gives back one of the two, and
    // the guard the other. If readers shut each other out, the join would never return.
    std::jthread([&] { EXPECT_EQ(qelt_rwlock_read_lock(lock.get()), kOk); }).join();
    EXPECT_EQ(qelt_rwlock_unlock(lock.get()), kOk);
}

TEST(Threads, AValueInTheThreadSlotIsSeenByItsThreadOnlyAndNotAfterReuse) {
    int value = 0;
    const platform::TlsIndex index = platform::allocateTlsIndex();
    platform::setTlsValue(index, &value);
    std::jthread([&] { EXPECT_EQ(platform::tlsValue(index), nullptr); }).join();
    EXPECT_EQ(platform::tlsValue(index), &value);
    platform::freeTlsIndex(index);
    // The freed index has to come back, or the check for a leftover value would prove nothing.
    ASSERT_EQ(platform::allocateTlsIndex(), index);
    EXPECT_EQ(platform::tlsValue(index), nullptr);
    platform::freeTlsIndex(index);
}

TEST(Threads, ModulesStartAndStopFromAnyThread) {
    hammer([](int /*round*/) {
        ASSERT_EQ(qelt_hdo_initialize(), kOk);
        // Other threads may be stopping at this moment, but this thread's own start still counts.
        ASSERT_GT(qelt_xml_is_initialized(), 0U);
        ASSERT_EQ(qelt_hdo_shutdown(), kOk);
    });
    EXPECT_EQ(zpsdk_host_start_count(), 0U);
}

TEST(Threads, AValueFromALockedMapOutlivesItsReplacement) {
    // Declared before the map, so it is destroyed after it.
    const test::SupportLibrary library;
    StringMapPtr map;
    qelt_stringmap_create(OutPtr(map), kContainerLocked);
    hammer([&](int round) {
        qelt_stringmap_insert(map.get(), "key", ("value " + std::to_string(round)).c_str());
        const char* value = nullptr;
        ASSERT_EQ(qelt_stringmap_lookup(map.get(), "key", 0, &value), kOk);
        // Gives the other threads time to replace the value while this one still holds the pointer
        // to it.
        std::this_thread::yield();
        ASSERT_TRUE(std::string_view(value).starts_with("value "));
    });
}

TEST(Time, CountsMicrosecondsFrom1970) {
    EXPECT_NEAR(qelt_time_now_us() / 1e6, static_cast<double>(std::time(nullptr)), 30);
    // A start in the future gives 0, not a wrapped difference.
    EXPECT_EQ(microsecondsSince(UINT64_MAX), 0U);
}

}  // namespace
}  // namespace zpsdk
