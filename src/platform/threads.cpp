/*
 * Provides thread ids, events and thread-local pointers on top of the standard library. An event
 * is a flag guarded by a mutex, with a condition variable to wake its waiters. A thread-local
 * index is valid while its shared ticket is not 0, and each thread keeps the ticket beside its
 * value to tell whether that value is still current.
 */
#include "platform/threads.h"

#include <array>
#include <atomic>
#include <thread>

namespace platform {
namespace {

constexpr TlsIndex kTlsIndexCount = 16;

// Every allocation of an index gets a new ticket (0: free), so that what other threads stored under
// an earlier allocation is never seen again.
std::array<std::atomic<std::uint64_t>, kTlsIndexCount> tlsTickets;
std::atomic<std::uint64_t> lastTlsTicket;

struct TlsSlot {
    std::uint64_t ticket;
    void* value;
};
thread_local std::array<TlsSlot, kTlsIndexCount> tlsSlots;

std::uint64_t ticketOf(TlsIndex index) {
    return index < kTlsIndexCount ? tlsTickets[index].load() : 0;
}

}  // namespace

std::uint32_t currentThreadId() {
    static std::atomic<std::uint32_t> lastId;
    thread_local const std::uint32_t id = ++lastId;
    return id;
}

void yieldThread() {
    std::this_thread::yield();
}

void Event::set() {
    const std::lock_guard lock(mutex_);
    signalled_ = true;
    // All waiters wake, but with an automatic event the first to get the lock clears the flag and
    // the others go back to sleep.
    changed_.notify_all();
}

void Event::reset() {
    const std::lock_guard lock(mutex_);
    signalled_ = false;
}

void Event::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return signalled_; });
    // Still under the lock, so no second waiter can see the same signal.
    signalled_ = reset_ == Reset::manual;
}

TlsIndex allocateTlsIndex() {
    const std::uint64_t ticket = ++lastTlsTicket;
    for (TlsIndex index = kNoTlsIndex + 1; index < kTlsIndexCount; ++index) {
        // The exchange claims an index only if it is free, so two threads can't get the same one.
        // A failed exchange overwrites `free`, hence a new one for each index.
        if (std::uint64_t free = 0; tlsTickets[index].compare_exchange_strong(free, ticket)) {
            return index;
        }
    }
    return kNoTlsIndex;
}

void freeTlsIndex(TlsIndex index) {
    if (index < kTlsIndexCount) {
        tlsTickets[index] = 0;
    }
}

void* tlsValue(TlsIndex index) {
    const std::uint64_t ticket = ticketOf(index);
    // A slot never written has ticket 0 as well, so 0 must be ruled out first; that also keeps a
    // bad index from reaching the array. If an index is freed under ticket 5 and allocated again
    // under 6, a slot still holding 5 reads as null.
    return ticket != 0 && tlsSlots[index].ticket == ticket ? tlsSlots[index].value : nullptr;
}

void setTlsValue(TlsIndex index, void* value) {
    if (const std::uint64_t ticket = ticketOf(index); ticket != 0) {
        tlsSlots[index] = {ticket, value};
    }
}

}  // namespace platform
