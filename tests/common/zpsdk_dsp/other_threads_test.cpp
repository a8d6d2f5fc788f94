// One thread stands still at a chosen moment inside the module, in a log line, an allocation, a
// block callback or a host's own function, while another thread makes a lifecycle call. Each
// moment is reached by handshakes, never by a pause, and a watchdog ends a run that deadlocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/signals.h"
#include "support/watchdog.h"
#include "zpsdk/dsp.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace {

constexpr zpsdk_result kInUse = 0x90a10001;

// A one-way signal between two threads.
class Signal {
public:
    void raise() {
        raised_ = true;
        raised_.notify_all();
    }
    void wait() const { raised_.wait(false); }
    void reset() { raised_ = false; }

private:
    std::atomic<bool> raised_{false};
};

// The log callback runs `onLine` on the thread that logs, with the line's text.
std::function<void(std::string_view text, std::uint32_t category)> onLine;

void callOnLine(std::uint32_t /*line*/, const char* source, std::uint32_t category,
                zpsdk_result /*code*/, const char* format, ...) {
    if (onLine) {
        onLine(format != nullptr ? format : (source != nullptr ? source : ""), category);
    }
}

class OtherThreads : public testing::Test {
protected:
    OtherThreads() {
        std::ranges::fill(zpsdk_manager_log_flags,
                          ZPSDK_LOG_ERROR | ZPSDK_LOG_INFO | ZPSDK_LOG_TRACE);
        zpsdk_manager_log_callback = callOnLine;
        EXPECT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);
    }
    ~OtherThreads() override {
        zpsdk_manager_log_callback = nullptr;
        onLine = nullptr;
        std::ranges::fill(zpsdk_manager_log_flags, 0);
        zpsdk_host_set_allocator(nullptr);
        EXPECT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
        while (zpsdk_dsp_shutdown() == ZPSDK_SUCCESS) {
        }
        EXPECT_EQ(zpsdk_host_start_count(), 0U);
    }

    static const zpsdk_dsp_interface& table() {
        const void* found = nullptr;
        zpsdk_host_manager()->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &found);
        return *static_cast<const zpsdk_dsp_interface*>(found);
    }

    void* user = nullptr;
    const test::Watchdog watchdog{testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// The host's allocator, which stops the first allocation that this thread makes once it is armed
// until `go` is raised, after raising `stopped`.
thread_local bool armed = false;
Signal* stopped = nullptr;
Signal* go = nullptr;

void* stoppingAllocate(std::size_t size) {
    if (std::exchange(armed, false)) {
        stopped->raise();
        go->wait();
    }
    return std::malloc(size);
}

constexpr zpsdk_allocator kStopping{stoppingAllocate, std::realloc, std::free};

// An allocator that keeps statistics under the application's lock, which another thread of the
// application holds around its own initialise. The allocation or free that a start or a stop makes
// first stops, once it is armed, until that thread holds the lock and is on its way into the
// module; then it takes the lock too. No allocation or free of a start or a stop may be made while
// the module's lifecycle lock is held, or the two threads wait for each other.
std::recursive_mutex statistics;
thread_local bool firstAllocationWaits = false;
thread_local bool firstFreeWaits = false;
Signal* waiting = nullptr;
Signal* lockHeld = nullptr;

void waitForTheLockHolder(bool& armedHere) {
    if (std::exchange(armedHere, false)) {
        waiting->raise();
        lockHeld->wait();
    }
    const std::lock_guard guard(statistics);
}

void* countingAllocate(std::size_t size) {
    waitForTheLockHolder(firstAllocationWaits);
    return std::malloc(size);
}

void countingFree(void* memory) {
    waitForTheLockHolder(firstFreeWaits);
    std::free(memory);
}

constexpr zpsdk_allocator kCounting{countingAllocate, std::realloc, countingFree};

TEST_F(OtherThreads, AnAllocatorThatTakesALockHeldAroundAnInitialiseDoesNotDeadlock) {
    struct Case {
        const char* name;
        int initialisedBefore;
        zpsdk_result (*call)();
    };
    const std::vector<Case> cases{
        {"start", 0,
         [] {
             firstAllocationWaits = true;
             return zpsdk_dsp_initialize(zpsdk_host_manager());
         }},
        {"stop", 1,
         [] {
             firstFreeWaits = true;
             return zpsdk_dsp_shutdown();
         }},
    };
    zpsdk_host_set_allocator(&kCounting);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        for (int count = 0; count < each.initialisedBefore; ++count) {
            ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
        }
        Signal inside;
        Signal held;
        waiting = &inside;
        lockHeld = &held;
        zpsdk_result called = 1;
        zpsdk_result initialised = 1;
        {
            const std::jthread caller([&] { called = each.call(); });
            inside.wait();
            const std::lock_guard guard(statistics);
            held.raise();
            initialised = zpsdk_dsp_initialize(zpsdk_host_manager());
        }
        EXPECT_EQ(called, ZPSDK_SUCCESS);
        EXPECT_EQ(initialised, ZPSDK_SUCCESS);
        while (zpsdk_dsp_shutdown() == ZPSDK_SUCCESS) {
        }
    }
}

// An allocator that, at the first allocation of a start or the first free of a stop, once it is
// armed, makes a call of its own into the module, which logs an error line.
thread_local bool callsFromAllocator = false;
thread_local bool inAllocator = false;

void callFromAllocator() {
    if (std::exchange(callsFromAllocator, false)) {
        inAllocator = true;
        void* user = nullptr;
        zpsdk_host_create_user(&user);
        zpsdk_dsp_initialize(zpsdk_host_manager());
        DspFeatureHandle* stream = nullptr;
        zpsdk_dsp_feature_audio_begin(user, "No such algorithm", 44100, 16, 2, &stream);
        zpsdk_dsp_shutdown();
        zpsdk_manager_handle_release(user);
        inAllocator = false;
    }
}

void* callingAllocate(std::size_t size) {
    callFromAllocator();
    return std::malloc(size);
}

void callingFree(void* memory) {
    std::free(memory);
    callFromAllocator();
}

constexpr zpsdk_allocator kCalling{callingAllocate, std::realloc, callingFree};

// The lines of a call that the allocator makes during a start or a stop are written during that
// call, not held back with the lifecycle call's own: a held line could point into the frames of a
// call that has returned.
TEST_F(OtherThreads, ACallThatTheAllocatorMakesDuringAStartOrAStopWritesItsLinesAtOnce) {
    struct Case {
        const char* name;
        int initialisedBefore;
        zpsdk_result (*call)();
    };
    const std::vector<Case> cases{
        {"start", 0, [] { return zpsdk_dsp_initialize(zpsdk_host_manager()); }},
        {"stop", 1, zpsdk_dsp_shutdown},
    };
    int linesInAllocator = 0;
    int linesAfter = 0;
    onLine = [&](std::string_view /*text*/, std::uint32_t category) {
        if (category == ZPSDK_LOG_ERROR) {
            ++(inAllocator ? linesInAllocator : linesAfter);
        }
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        for (int count = 0; count < each.initialisedBefore; ++count) {
            ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
        }
        linesInAllocator = 0;
        linesAfter = 0;
        zpsdk_host_set_allocator(&kCalling);
        callsFromAllocator = true;
        EXPECT_EQ(each.call(), ZPSDK_SUCCESS);
        zpsdk_host_set_allocator(nullptr);
        EXPECT_FALSE(callsFromAllocator) << "the allocator was not called";
        EXPECT_GT(linesInAllocator, 0);
        EXPECT_EQ(linesAfter, 0);
        while (zpsdk_dsp_shutdown() == ZPSDK_SUCCESS) {
        }
    }
}

// A stream begun from a log line of an initialise, a shutdown or a version export is counted as a
// call under way, whatever call wrote the line: the last shutdown that another thread makes while
// the begin is inside is refused, and the begin completes on a module that is up.
TEST_F(OtherThreads, AStreamBegunFromAnyLineOfALifecycleCallIsCounted) {
    struct Case {
        const char* line;
        std::uint32_t category;
        int initialisedBefore;
        std::function<void()> call;
    };
    const std::vector<Case> cases{
        {"zpsdk_dsp_initialize", ZPSDK_LOG_TRACE, 1,
         [] { zpsdk_dsp_initialize(zpsdk_host_manager()); }},
        {"zpsdk_dsp_initialize", ZPSDK_LOG_ERROR, 1, [] { zpsdk_dsp_initialize(nullptr); }},
        {"DSP Initialize: Version %s  Built %s", ZPSDK_LOG_INFO, 0,
         [] { zpsdk_dsp_initialize(zpsdk_host_manager()); }},
        {"zpsdk_dsp_shutdown", ZPSDK_LOG_TRACE, 1, [] { zpsdk_dsp_shutdown(); }},
        {"zpsdk_dsp_get_version", ZPSDK_LOG_TRACE, 1, [] { zpsdk_dsp_get_version(); }},
    };
    zpsdk_host_set_allocator(&kStopping);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.line);
        for (int count = 0; count < each.initialisedBefore; ++count) {
            ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
        }
        Signal inside;
        Signal answered;
        stopped = &inside;
        go = &answered;
        DspFeatureHandle* stream = nullptr;
        zpsdk_result begun = 0;
        bool once = true;
        onLine = [&](std::string_view text, std::uint32_t category) {
            if (text == each.line && category == each.category && std::exchange(once, false)) {
                armed = true;
                begun = zpsdk_dsp_feature_audio_begin(user, "TVR5", 44100, 16, 2, &stream);
            }
        };
        zpsdk_result lastShutdown = 0;
        {
            const std::jthread caller(each.call);
            inside.wait();
            lastShutdown = zpsdk_dsp_shutdown();
            answered.raise();
        }
        onLine = nullptr;
        EXPECT_EQ(lastShutdown, kInUse);
        ASSERT_EQ(begun, ZPSDK_SUCCESS);
        const std::vector<unsigned char> pcm(4096);
        EXPECT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data(), pcm.size(), nullptr),
                  ZPSDK_SUCCESS);
        EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
        while (zpsdk_dsp_shutdown() == ZPSDK_SUCCESS) {
        }
    }
}

// The host's allocator, which stops the freeing of `watched` until `go` is raised, after raising
// `stopped`.
std::atomic<void*> watched = nullptr;

void stoppingFree(void* memory) {
    if (void* expected = memory;
        memory != nullptr && watched.compare_exchange_strong(expected, nullptr)) {
        stopped->raise();
        go->wait();
    }
    std::free(memory);
}

constexpr zpsdk_allocator kStoppingFree{std::malloc, std::realloc, stoppingFree};

// A stream released from a line of its own call goes as the call returns, and the call stays
// counted until it has gone: the last shutdown that another thread makes while the stream's own
// memory is being freed is refused, so the module doesn't go down in the middle of the release.
TEST_F(OtherThreads, ACallStaysCountedUntilWhatItReleasedHasGone) {
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    zpsdk_host_set_allocator(&kStoppingFree);
    DspFeatureHandle* stream = nullptr;
    ASSERT_EQ(zpsdk_dsp_feature_audio_begin(user, "TVR5", 44100, 16, 2, &stream), ZPSDK_SUCCESS);
    Signal freeing;
    Signal answered;
    stopped = &freeing;
    go = &answered;
    zpsdk_result released = 1;
    bool once = true;
    onLine = [&](std::string_view /*text*/, std::uint32_t category) {
        if (category == ZPSDK_LOG_ERROR && std::exchange(once, false)) {
            watched = stream;
            released = zpsdk_dsp_feature_release(stream);
        }
    };
    zpsdk_result lastShutdown = 0;
    {
        const std::jthread writer(
            [&] { EXPECT_NE(zpsdk_dsp_feature_audio_write(stream, nullptr, 512, nullptr), 0U); });
        freeing.wait();
        lastShutdown = zpsdk_dsp_shutdown();
        answered.raise();
    }
    onLine = nullptr;
    EXPECT_EQ(released, ZPSDK_SUCCESS);
    EXPECT_EQ(lastShutdown, kInUse);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

// An application that holds a lock of its own around its initialise, which its log callback takes
// too. Each line of the start and stop of the module is written once its lock is free, so that the
// other thread's initialise, waiting for that lock, goes on and lets the application's lock go.
TEST_F(OtherThreads, NoLineIsWrittenWhileTheModulesLockIsHeld) {
    struct Case {
        const char* line;
        int initialisedBefore;
        bool streamOpen;
        zpsdk_result (*call)();
    };
    const Case cases[]{
        {"DSP Initialize: Version %s  Built %s", 0, false,
         [] { return zpsdk_dsp_initialize(zpsdk_host_manager()); }},
        {"DSP Shutdown Failed: services still in use", 1, true, zpsdk_dsp_shutdown},
        {"DSP Shutdown", 1, false, zpsdk_dsp_shutdown},
        {"DSP Shutdown", 1, false, zpsdk_host_force_shutdown},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.line);
        for (int count = 0; count < each.initialisedBefore; ++count) {
            ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
        }
        DspFeatureHandle* stream = nullptr;
        if (each.streamOpen) {
            ASSERT_EQ(zpsdk_dsp_feature_audio_begin(user, "TVR5", 44100, 16, 2, &stream),
                      ZPSDK_SUCCESS);
        }
        std::mutex applicationLock;
        Signal locked;
        Signal lineReached;
        bool once = true;
        onLine = [&](std::string_view text, std::uint32_t /*category*/) {
            if (text == each.line && std::exchange(once, false)) {
                lineReached.raise();
                const std::lock_guard guard(applicationLock);
            }
        };
        {
            const std::jthread other([&] {
                const std::lock_guard guard(applicationLock);
                locked.raise();
                lineReached.wait();
                EXPECT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
            });
            locked.wait();
            each.call();
        }
        onLine = nullptr;
        EXPECT_FALSE(once) << "the line was not written";
        zpsdk_dsp_feature_release(stream);
        while (zpsdk_dsp_shutdown() == ZPSDK_SUCCESS) {
        }
    }
}

// A call under way on another thread, whose log line or block callback waits until a forced
// shutdown has answered: the forced shutdown is refused, releases nothing, and the call and the
// stream or session go on.
TEST_F(OtherThreads, AForcedShutdownRefusedForACallUnderWayReleasesNothing) {
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    const zpsdk_dsp_interface& kept = table();
    DspFeatureHandle* stream = nullptr;
    ASSERT_EQ(zpsdk_dsp_feature_audio_begin(user, "QUOR-Q-3s-MQ", 11025, 16, 1, &stream),
              ZPSDK_SUCCESS);
    DspInterfaceHandle* session = nullptr;
    ASSERT_EQ(kept.create_pcm_session(ZPSDK_DSP_ID_QUOR_Q_3S_MQ, 11025, ZPSDK_DSP_FORMAT_SIGNED_16,
                                      1, 0, nullptr, nullptr, &session),
              ZPSDK_SUCCESS);
    const std::vector<unsigned char> pcm(4096);
    std::uint8_t complete = 0;
    const std::function<zpsdk_result()> failingWrites[]{
        [&] { return zpsdk_dsp_feature_audio_write(stream, nullptr, pcm.size(), nullptr); },
        [&] { return kept.write_pcm(session, nullptr, pcm.size(), 0, &complete); },
    };
    for (const auto& write : failingWrites) {
        Signal inside;
        Signal answered;
        bool once = true;
        onLine = [&](std::string_view /*text*/, std::uint32_t category) {
            if (category == ZPSDK_LOG_ERROR && std::exchange(once, false)) {
                inside.raise();
                answered.wait();
            }
        };
        zpsdk_result forced = 0;
        {
            const std::jthread writer([&] { EXPECT_NE(write(), ZPSDK_SUCCESS); });
            inside.wait();
            forced = zpsdk_host_force_shutdown();
            answered.raise();
        }
        onLine = nullptr;
        EXPECT_EQ(forced, kInUse);
        EXPECT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data(), pcm.size(), nullptr),
                  ZPSDK_SUCCESS);
        EXPECT_EQ(kept.write_pcm(session, pcm.data(), pcm.size(), 0, &complete), ZPSDK_SUCCESS);
    }
    EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
    EXPECT_EQ(kept.release_session(session), ZPSDK_SUCCESS);
}

// The host's own manager, except that the last step of the start-up that it sees, the error
// interface, waits for the test and is then granted or refused.
namespace midway {

Signal reached;
Signal goOn;
bool refuse = false;

void prepare(bool refusing) {
    reached.reset();
    goOn.reset();
    refuse = refusing;
}

const ManagerHandle kManager = [] {
    ManagerHandle manager = *zpsdk_host_manager();
    manager.acquire_interface = [](const char* name, void* first, void* second, const void** out) {
        const ManagerHandle& host = *zpsdk_host_manager();
        if (std::string_view(name) == ZPSDK_ERROR_INFO_INTERFACE) {
            reached.raise();
            goOn.wait();
            if (refuse) {
                return zpsdk_result{0x90800099};
            }
        }
        return host.acquire_interface(name, first, second, out);
    };
    return manager;
}();

}  // namespace midway

// A forced shutdown from a line of a call that the module refuses as it comes up, while the
// start-up on another thread, under the module's lock, waits for that call to return: the forced
// shutdown is refused at once, without waiting for the lock.
TEST_F(OtherThreads, AForcedShutdownFromInsideACallIsRefusedAtOnce) {
    midway::prepare(false);
    const std::thread::id calling = std::this_thread::get_id();
    zpsdk_result forced = 0;
    bool once = true;
    onLine = [&](std::string_view /*text*/, std::uint32_t /*category*/) {
        if (std::this_thread::get_id() == calling && std::exchange(once, false)) {
            forced = zpsdk_host_force_shutdown();
        }
    };
    {
        const std::jthread startUp(
            [] { EXPECT_EQ(zpsdk_dsp_initialize(&midway::kManager), ZPSDK_SUCCESS); });
        midway::reached.wait();
        EXPECT_EQ(zpsdk_dsp_feature_audio_write(nullptr, nullptr, 0, nullptr),
                  ZPSDK_DSP_NOT_INITIALIZED);
        midway::goOn.raise();
    }
    onLine = nullptr;
    EXPECT_FALSE(once);
    EXPECT_EQ(forced, kInUse);
}

// Every function of the kept table, with arguments that would pass on a module that is up, and
// how each should answer while the module is down or coming up.
std::vector<std::pair<const char*, zpsdk_result>> answersOf(const zpsdk_dsp_interface& kept) {
    std::uint32_t number = 0;
    const char* text = nullptr;
    std::uint8_t flag = 0;
    DspInterfaceHandle* session = nullptr;
    const std::vector<unsigned char> data(64);
    return {
        {"alg_count", kept.alg_count(&number)},
        {"alg_info", kept.alg_info(0, &number, &number, &text, &text, &text)},
        {"create_pcm_session",
         kept.create_pcm_session(ZPSDK_DSP_ID_TVR5, 44100, ZPSDK_DSP_FORMAT_SIGNED_16, 2, 0,
                                 nullptr, nullptr, &session)},
        {"create_frame_session",
         kept.create_frame_session(ZPSDK_DSP_ID_KELBRAND, 2, 1, 0, nullptr, nullptr, &session)},
        // A null session is the module's to refuse, as an argument.
        {"write_pcm", kept.write_pcm(nullptr, data.data(), data.size(), 0, &flag)},
        {"write_frames", kept.write_frames(nullptr, data.data(), 1, 1, 0, &flag)},
        {"write", kept.write(nullptr, data.data(), data.size(), &flag)},
        {"end_of_write", kept.end_of_write(nullptr, &number)},
        {"info_by_key", kept.info_by_key(nullptr, ZPSDK_DSP_INFO_NAME, &text)},
        {"block_fields",
         kept.block_fields(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)},
        {"data_info_by_key", kept.data_info_by_key(nullptr, ZPSDK_DSP_DATAINFO_CLASS, &text)},
        {"block_info_by_key", kept.block_info_by_key(nullptr, "x", &text)},
        {"free_block", kept.free_block(nullptr)},
        {"retrieve", kept.retrieve(nullptr, nullptr, 0, nullptr)},
        {"free_output", kept.free_output(nullptr)},
    };
}

void expectAllDown(const zpsdk_dsp_interface& kept) {
    for (const auto& [name, answer] : answersOf(kept)) {
        EXPECT_EQ(answer, ZPSDK_HOST_NOT_INITIALIZED) << name;
    }
}

TEST_F(OtherThreads, TheKeptTableAnswersThatTheModuleIsDownWhileItComesUp) {
    midway::prepare(false);
    {
        const std::jthread startUp(
            [] { EXPECT_EQ(zpsdk_dsp_initialize(&midway::kManager), ZPSDK_SUCCESS); });
        midway::reached.wait();
        expectAllDown(table());
        midway::goOn.raise();
    }
    std::uint32_t algorithms = 0;
    EXPECT_EQ(table().alg_count(&algorithms), ZPSDK_SUCCESS);
    EXPECT_EQ(algorithms, 21U);
}

// A session being opened through the kept table on another thread, whose refusal by the module
// comes to a log line that waits until the start-up has failed. The offer is closed all the same:
// no call reaches the module afterwards, and none of its lines is written.
TEST_F(OtherThreads, AFailedStartUpClosesTheOfferWhateverIsOpeningMeanwhile) {
    midway::prepare(true);
    Signal failed;
    const zpsdk_dsp_interface* kept = nullptr;
    std::atomic<int> linesAfterwards = 0;
    const std::thread::id opening = std::this_thread::get_id();
    bool once = true;
    onLine = [&](std::string_view /*text*/, std::uint32_t category) {
        if (category == ZPSDK_LOG_ERROR && std::this_thread::get_id() == opening &&
            std::exchange(once, false)) {
            midway::goOn.raise();
            failed.wait();
        }
    };
    {
        const std::jthread startUp([&] {
            EXPECT_EQ(zpsdk_dsp_initialize(&midway::kManager), ZPSDK_DSP_START_FAILED);
            failed.raise();
        });
        midway::reached.wait();
        kept = &table();
        DspInterfaceHandle* session = nullptr;
        EXPECT_EQ(kept->create_pcm_session(ZPSDK_DSP_ID_TVR5, 44100, ZPSDK_DSP_FORMAT_SIGNED_16, 2,
                                           0, nullptr, nullptr, &session),
                  ZPSDK_HOST_NOT_INITIALIZED);
    }
    onLine = [&](std::string_view /*text*/, std::uint32_t /*category*/) { ++linesAfterwards; };
    expectAllDown(*kept);
    EXPECT_EQ(linesAfterwards, 0);
}

// A host of one's own whose module_in_use takes a lock that it also holds while a handle's delete
// callback runs. The module's delete callback does not wait for the shutdown's decision, which
// waits for that lock.
namespace ownLocks {

std::mutex hostLock;
Signal asking;

const HandleManagerInterface& hostHandles() {
    const void* found = nullptr;
    zpsdk_host_manager()->acquire_interface(ZPSDK_HANDLE_MANAGER_INTERFACE, nullptr, nullptr,
                                            &found);
    return *static_cast<const HandleManagerInterface*>(found);
}

const ManagerHandle kManager = [] {
    ManagerHandle manager = *zpsdk_host_manager();
    manager.module_in_use = [](void* module) {
        asking.raise();
        const std::lock_guard guard(hostLock);
        return zpsdk_host_manager()->module_in_use(module);
    };
    return manager;
}();

}  // namespace ownLocks

TEST_F(OtherThreads, ADeleteCallbackDoesNotWaitForTheShutdownsQuestion) {
    ASSERT_EQ(zpsdk_dsp_initialize(&ownLocks::kManager), ZPSDK_SUCCESS);
    DspFeatureHandle* stream = nullptr;
    ASSERT_EQ(zpsdk_dsp_feature_audio_begin(user, "TVR5", 44100, 16, 2, &stream), ZPSDK_SUCCESS);
    Signal holding;
    zpsdk_result shutDown = 0;
    {
        const std::jthread releaser([&] {
            const std::lock_guard guard(ownLocks::hostLock);
            holding.raise();
            ownLocks::asking.wait();
            EXPECT_EQ(ownLocks::hostHandles().release(stream), ZPSDK_SUCCESS);
        });
        holding.wait();
        shutDown = zpsdk_dsp_shutdown();
    }
    EXPECT_TRUE(shutDown == ZPSDK_SUCCESS || shutDown == kInUse) << std::hex << shutDown;
}

// A forced shutdown that has decided and is about to release the module's handles, while another
// thread's call begins and, from its trace line, writes to a session of the kept table. That call
// began after the decision, so the write is refused as on a module that is down: it doesn't touch
// a session that the forced shutdown is freeing.
namespace decided {

Signal asking;
Signal written;

const ManagerHandle kManager = [] {
    ManagerHandle manager = *zpsdk_host_manager();
    manager.module_in_use = [](void* module) {
        asking.raise();
        written.wait();
        return zpsdk_host_manager()->module_in_use(module);
    };
    return manager;
}();

}  // namespace decided

TEST_F(OtherThreads, ACallBegunAfterAForcedShutdownDecidedTouchesNothing) {
    ASSERT_EQ(zpsdk_dsp_initialize(&decided::kManager), ZPSDK_SUCCESS);
    const zpsdk_dsp_interface& kept = table();
    DspInterfaceHandle* session = nullptr;
    ASSERT_EQ(kept.create_pcm_session(ZPSDK_DSP_ID_NANO_QUOR_Q, 8000, ZPSDK_DSP_FORMAT_SIGNED_16, 1,
                                      0, nullptr, nullptr, &session),
              ZPSDK_SUCCESS);
    const std::vector<unsigned char> pcm(1600);
    zpsdk_result written = 0;
    bool once = true;
    onLine = [&](std::string_view text, std::uint32_t /*category*/) {
        if (text == "zpsdk_dsp_feature_release" && std::exchange(once, false)) {
            std::uint8_t complete = 0;
            written = kept.write_pcm(session, pcm.data(), pcm.size(), 0, &complete);
        }
    };
    zpsdk_result forced = 0;
    {
        const std::jthread forcing([&] { forced = zpsdk_host_force_shutdown(); });
        decided::asking.wait();
        zpsdk_dsp_feature_release(nullptr);
        decided::written.raise();
    }
    onLine = nullptr;
    EXPECT_EQ(forced, ZPSDK_SUCCESS);
    EXPECT_FALSE(once);
    EXPECT_EQ(written, ZPSDK_HOST_NOT_INITIALIZED);
    EXPECT_EQ(kept.release_session(session), ZPSDK_HOST_UNKNOWN_HANDLE);
}

// A session released on another thread while a call of the kept table on it is under way, here
// held in its block callback: the release answers at once, and the session goes only once the
// call has returned. The call goes on with it and completes.
struct HeldInCallback {
    const zpsdk_dsp_interface* table;
    Signal inside;
    Signal released;
    bool once = true;
};

void holdInCallback(void* userData, DspInterfaceHandle* /*session*/, FingerprintBlock* block) {
    auto& held = *static_cast<HeldInCallback*>(userData);
    if (std::exchange(held.once, false)) {
        held.inside.raise();
        held.released.wait();
    }
    held.table->free_block(block);
}

TEST_F(OtherThreads, ASessionReleasedWhileACallUsesItGoesAfterTheCall) {
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    const zpsdk_dsp_interface& kept = table();
    HeldInCallback held{&kept};
    DspInterfaceHandle* session = nullptr;
    ASSERT_EQ(kept.create_pcm_session(ZPSDK_DSP_ID_QUOR_Q_3S_MQ, 11025, ZPSDK_DSP_FORMAT_SIGNED_16,
                                      1, 0, holdInCallback, &held, &session),
              ZPSDK_SUCCESS);
    const test::Bytes pcm = test::pcm16(test::noise(test::Seconds(10), 11025));
    zpsdk_result written = 0;
    zpsdk_result released = 0;
    {
        const std::jthread writer([&] {
            std::uint8_t complete = 0;
            written = kept.write_pcm(session, pcm.data(), pcm.size(), 0, &complete);
        });
        held.inside.wait();
        released = kept.release_session(session);
        held.released.raise();
    }
    EXPECT_FALSE(held.once) << "no block came during the write";
    EXPECT_EQ(released, ZPSDK_SUCCESS);
    EXPECT_EQ(written, ZPSDK_SUCCESS);
    EXPECT_EQ(kept.release_session(session), ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

}  // namespace
