// Counts and fails allocations. A program that links this has operator new replaced, so the host's
// allocator, the aligned allocator and the runtime's heap all pass through here.
#pragma once

#include <cstdint>

namespace test {

// Watches the calling thread while it lives. One at a time in a process.
class Allocations {
public:
    // `failingRequest` is the number of the one allocation that gets no memory, from 1; 0 is none.
    explicit Allocations(std::int64_t failingRequest = 0);
    ~Allocations();
    Allocations(const Allocations&) = delete;
    Allocations& operator=(const Allocations&) = delete;

    [[nodiscard]] bool hasFailed() const { return failing != 0 && requests >= failing; }

    const std::int64_t failing;
    std::int64_t requests = 0;

    // Both count from the start of the watch.
    std::int64_t liveBytes = 0;
    std::int64_t peakBytes = 0;
};

// Keeps a test's own allocations out of the watch.
class Unwatched {
public:
    Unwatched();
    ~Unwatched();
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;

private:
    Allocations* paused_;
};

// Calls `attempt(watch)` with the first allocation failing, then the second, and so on, until a
// call needs fewer. Returns the number of allocations that were failed.
template <typename Attempt>
std::int64_t failEachAllocation(Attempt attempt) {
    for (std::int64_t failing = 1;; ++failing) {
        const Allocations watch(failing);
        attempt(watch);
        if (!watch.hasFailed()) {
            return failing - 1;
        }
    }
}

}  // namespace test
