// Threads as the support library needs them, on standard C++ alone. Nothing here starts a thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// Never 0, and different for any two threads of the process.
std::uint32_t currentThreadId();

// Gives up the rest of the time slice.
void yieldThread();

class Event {
public:
    enum class Reset { automatic, manual };

    Event(bool signalled, Reset reset) : signalled_(signalled), reset_(reset) {}

    void set();
    void reset();

    // Returns once the event is signalled. An automatic event lets one waiter through per set().
    void wait();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
    Reset reset_;
};

// Starts at 0 and counts to at most 1.
class Semaphore {
public:
    void acquire() { available_.wait(); }
    void release() { available_.set(); }

private:
    Event available_{false, Event::Reset::automatic};
};

// Names one pointer per thread, which is null until that thread sets it.
using TlsIndex = std::uint32_t;
constexpr TlsIndex kNoTlsIndex = 0;

// kNoTlsIndex when all are taken.
TlsIndex allocateTlsIndex();
void freeTlsIndex(TlsIndex index);

// An index that is not allocated reads as null and ignores what is written.
void* tlsValue(TlsIndex index);
void setTlsValue(TlsIndex index, void* value);

}  // namespace platform
