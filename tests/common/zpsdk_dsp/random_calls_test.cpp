// Every export and every function of the kept table, at random on 4 to 16 threads, and again from
// every kind of log line that any of them writes: forced shutdowns on several threads at once,
// streams and sessions released, written to and ended from their own callbacks, and an allocator
// that fails now and then. What must hold whatever happens: only documented codes, no call that
// takes a second, a stream that nothing disturbed gives what it gives on one thread, and nothing
// succeeds on a module that is down.
//
// ZPSDK_RANDOM_CALLS_SECONDS runs rounds for that long instead of the few of the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/signals.h"
#include "zpsdk/dsp.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr zpsdk_result kInUse = 0x90a10001;
constexpr auto kLongestCall = std::chrono::seconds(1);

// The codes of zpsdk/result.h and zpsdk/host.h, and lack of memory in any package.
bool documented(zpsdk_result code) {
    constexpr std::array kCodes{
        ZPSDK_SUCCESS,
        ZPSDK_DSP_INVALID_ARGUMENT,
        ZPSDK_DSP_NOT_INITIALIZED,
        ZPSDK_DSP_START_FAILED,
        ZPSDK_DSP_UNSUPPORTED,
        ZPSDK_DSP_INVALID_STATE,
        ZPSDK_DSP_ENGINE_FAILED,
        ZPSDK_DSP_NO_ALGORITHM,
        ZPSDK_DSP_NO_RESULT,
        ZPSDK_DSP_TOO_FEW_BLOCKS,
        ZPSDK_DSP_UNKNOWN_HANDLE,
        ZPSDK_DSP_WRONG_HANDLE,
        ZPSDK_FP_INVALID_ARGUMENT,
        ZPSDK_FP_UNSUPPORTED,
        ZPSDK_FP_INVALID_STATE,
        ZPSDK_FP_ENGINE_FAILED,
        ZPSDK_FP_NO_ALGORITHM,
        ZPSDK_FP_TOO_FEW_BLOCKS,
        ZPSDK_FP_WRONG_HANDLE,
        ZPSDK_FP_PAST_THE_END,
        ZPSDK_FP_DISCONTINUITY,
        ZPSDK_HOST_INVALID_ARGUMENT,
        ZPSDK_HOST_NOT_INITIALIZED,
        ZPSDK_HOST_UNKNOWN_HANDLE,
        ZPSDK_HOST_WRONG_HANDLE,
    };
    const bool outOfMemory = ZPSDK_IS_ERROR(code) && ZPSDK_RESULT_NUMBER(code) == 0x0002;
    return outOfMemory || std::ranges::count(kCodes, code) != 0;
}

// What every thread shares.
struct Shared {
    void* user = nullptr;
    const zpsdk_dsp_interface* table = nullptr;
    std::string reference;  // the text of the steady stream on one thread
    std::atomic<std::uint64_t> calls;
    std::atomic<std::uint64_t> forcedDown;  // forced shutdowns that took the module down
    std::atomic<std::uint64_t> forcesBegun;
    std::atomic<std::uint64_t> undisturbedStreams;
    std::atomic<std::uint64_t> initialisesBegun;
    std::atomic<int> initialisesUnderWay;
    std::atomic<std::int64_t> longestCallUs;
    std::atomic<int> faults;
};

Shared* shared = nullptr;

void fault(const char* what, zpsdk_result code = 0) {
    if (shared->faults++ < 20) {
        ADD_FAILURE() << what << " 0x" << std::hex << code;
    }
}

// The host's allocator, which fails one request in `failOneIn` on the threads that ask for it. The
// small blocks that it frees, such as those of streams and sessions, wait behind many others
// before they go back, so that a handle that a forced shutdown released on another thread is
// refused, not taken for a new one, however long its thread takes to notice.
thread_local unsigned failOneIn = 0;
thread_local std::minstd_rand allocationDice;

constexpr std::size_t kHeader = 16;  // the block's size, in front of it
constexpr std::size_t kSmallBlock = 512;

std::mutex waitingMutex;
std::array<void*, 1 << 16> waiting{};
std::size_t nextWaiting = 0;

bool failsNow() {
    return failOneIn != 0 && allocationDice() % failOneIn == 0;
}

void* withSize(void* block, std::size_t size) {
    if (block == nullptr) {
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return static_cast<char*>(block) + kHeader;
}

void* sometimesFailing(std::size_t size) {
    return failsNow() ? nullptr : withSize(std::malloc(size + kHeader), size);
}

void* sometimesFailingAgain(void* memory, std::size_t size) {
    if (memory == nullptr) {
        return sometimesFailing(size);
    }
    return failsNow()
               ? nullptr
               : withSize(std::realloc(static_cast<char*>(memory) - kHeader, size + kHeader), size);
}

void freeLate(void* memory) {
    if (memory == nullptr) {
        return;
    }
    void* block = static_cast<char*>(memory) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    if (size <= kSmallBlock) {
        const std::lock_guard lock(waitingMutex);
        block = std::exchange(waiting[nextWaiting], block);
        nextWaiting = (nextWaiting + 1) % waiting.size();
    }
    std::free(block);
}

void freeAllWaiting() {
    const std::lock_guard lock(waitingMutex);
    for (void*& block : waiting) {
        std::free(std::exchange(block, nullptr));
    }
}

constexpr zpsdk_allocator kSometimesFailing{sometimesFailing, sometimesFailingAgain, freeLate};

class Caller;
thread_local Caller* caller = nullptr;

// The 16-bit mono audio that every stream writes, in pieces.
const test::Bytes& audio() {
    static const test::Bytes pcm = test::pcm16(test::noise(test::Seconds(2), 8000));
    return pcm;
}

constexpr std::size_t kPiece = 1600;

// One thread's calls, with what it has open. The same actions run from its log lines and its
// block callbacks, where they may release what the call in progress uses.
class Caller {
public:
    Caller(unsigned seed, bool steady) : random_(seed), steady_(steady) {
        allocationDice.seed(seed);
    }

    // A steady caller makes its streams while `others` are running, and one at least.
    void run(Clock::time_point until, int actions, const std::atomic<int>& others) {
        caller = this;
        if (steady_) {
            do {
                steadyStream();
            } while (others != 0);
        }
        for (int done = 0; !steady_ && done < actions && Clock::now() < until; ++done) {
            failOneIn = chance(30) ? 20 : 0;
            reactOn_ = pick(4);  // none, trace, information or error lines
            act(pick(kActions));
        }
        failOneIn = 0;
        reactOn_ = 0;
        dropWhatAForcedShutdownReleased();
        releaseAll();
        while (held_ > 0 && check("shutdown", zpsdk_dsp_shutdown()) == ZPSDK_SUCCESS) {
            --held_;
        }
        caller = nullptr;
    }

    // From the log callback, on this thread.
    void onLine(std::uint32_t category) {
        if (reacting_ || (reactOn_ & category) == 0 || !chance(4)) {
            return;
        }
        reacting_ = true;
        if (chance(3)) {
            writeToWhatTheCallIsIn();
        } else {
            act(pick(kActions));
        }
        reacting_ = false;
    }

    // From a block callback of one of this thread's sessions, inside its write or end.
    void onBlock(DspInterfaceHandle* session, FingerprintBlock* block) {
        const zpsdk_dsp_interface& table = *shared->table;
        const void* data = nullptr;
        std::uint64_t size = 0;
        const char* text = nullptr;
        check("block_fields",
              table.block_fields(block, &data, &size, nullptr, nullptr, nullptr, nullptr));
        check("block_info_by_key", table.block_info_by_key(block, "x", &text));
        check("free_block", table.free_block(block));
        if (!reacting_ && chance(8)) {
            reacting_ = true;
            const Within within(sessionInside_, session);
            if (chance(3)) {
                writeToWhatTheCallIsIn();
            } else if (chance(2)) {
                forget(sessions_, session);
                check("release_session", table.release_session(session));
            } else {
                act(pick(kActions));
            }
            reacting_ = false;
        }
    }

    static constexpr unsigned kActions = 24;

private:
    bool chance(unsigned oneIn) { return pick(oneIn) == 0; }
    unsigned pick(unsigned count) { return std::uniform_int_distribution(0U, count - 1)(random_); }

    template <typename Handle>
    Handle* any(const std::vector<Handle*>& handles) {
        return handles.empty() ? nullptr : handles[pick(handles.size())];
    }

    template <typename Handle>
    static void forget(std::vector<Handle*>& handles, Handle* handle) {
        if (const auto found = std::ranges::find(handles, handle); found != handles.end()) {
            handles.erase(found);
        }
    }

    // A forced shutdown on any thread may have released every handle and undone every
    // initialise: what is left is released, where the host still knows it.
    void dropWhatAForcedShutdownReleased() {
        if (const std::uint64_t now = shared->forcedDown; now != forcedSeen_) {
            forcedSeen_ = now;
            releaseAll();
            held_ = 0;
        }
    }

    void releaseAll() {
        for (DspFeatureHandle* stream : std::exchange(streams_, {})) {
            check("release", zpsdk_dsp_feature_release(stream));
        }
        for (DspInterfaceHandle* session : std::exchange(sessions_, {})) {
            check("release_session", shared->table->release_session(session));
        }
    }

    zpsdk_result check(const char* what, zpsdk_result code) {
        ++shared->calls;
        if (!documented(code)) {
            fault(what, code);
        }
        return code;
    }

    template <typename Call>
    zpsdk_result timed(const char* what, Call call) {
        const auto start = Clock::now();
        const zpsdk_result code = check(what, call());
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        std::int64_t longest = shared->longestCallUs;
        while (took.count() > longest &&
               !shared->longestCallUs.compare_exchange_weak(longest, took.count())) {
        }
        return code;
    }

    // What a call of this thread is on, while it is under way.
    template <typename Handle>
    class Within {
    public:
        Within(Handle*& inside, Handle* handle) : inside_(inside), outer_(inside) {
            inside = handle;
        }
        ~Within() { inside_ = outer_; }
        Within(const Within&) = delete;
        Within& operator=(const Within&) = delete;

    private:
        Handle*& inside_;
        Handle* outer_;
    };

    // A write and an end of the stream or session whose call is under way, which are refused;
    // or, where a callback of the call has released it, or the call was refused as the module went
    // down, refused for that.
    void writeToWhatTheCallIsIn() {
        const test::Bytes& pcm = audio();
        std::uint8_t complete = 0;
        const auto expectRefused = [&](const char* what, zpsdk_result code) {
            if (!std::ranges::count(
                    std::array{ZPSDK_DSP_INVALID_STATE, ZPSDK_FP_INVALID_STATE,
                               ZPSDK_DSP_UNKNOWN_HANDLE, ZPSDK_HOST_UNKNOWN_HANDLE,
                               ZPSDK_DSP_NOT_INITIALIZED, ZPSDK_HOST_NOT_INITIALIZED},
                    check(what, code))) {
                fault(what, code);
            }
        };
        if (streamInside_ != nullptr) {
            expectRefused("write from inside", zpsdk_dsp_feature_audio_write(
                                                   streamInside_, pcm.data(), 4096, &complete));
            expectRefused("end from inside", zpsdk_dsp_feature_end_of_write(streamInside_));
        }
        if (sessionInside_ != nullptr) {
            const zpsdk_dsp_interface& table = *shared->table;
            expectRefused("write_pcm from inside",
                          table.write_pcm(sessionInside_, pcm.data(), 4096, 0, &complete));
            expectRefused("write_frames from inside",
                          table.write_frames(sessionInside_, pcm.data(), 16, 8, 0, &complete));
            expectRefused("end_of_write from inside", table.end_of_write(sessionInside_, nullptr));
        }
    }

    void act(unsigned action) {
        dropWhatAForcedShutdownReleased();
        const zpsdk_dsp_interface& table = *shared->table;
        const test::Bytes& pcm = audio();
        const auto piece = pcm.data() + pick(pcm.size() / kPiece) * kPiece;
        std::uint8_t complete = 0;
        std::uint32_t number = 0;
        const char* text = nullptr;
        switch (action) {
            case 0:
                if (held_ < 3 && timed("initialise", initialise) == ZPSDK_SUCCESS) {
                    ++held_;
                }
                break;
            case 1:
                if (held_ > 0) {
                    const zpsdk_result code = timed("shutdown", zpsdk_dsp_shutdown);
                    held_ -= code == ZPSDK_SUCCESS ? 1 : 0;
                    if (code == ZPSDK_SUCCESS && held_ == 0 && !reacting_) {
                        expectDownWithoutMe();
                    }
                }
                break;
            case 2:
                if (chance(3)) {
                    ++shared->forcesBegun;
                    const zpsdk_result code = timed("force", zpsdk_host_force_shutdown);
                    if (code != ZPSDK_SUCCESS && code != kInUse) {
                        fault("a forced shutdown answered", code);
                    }
                    if (code == ZPSDK_SUCCESS) {
                        ++shared->forcedDown;
                    }
                }
                break;
            case 3: {
                DspFeatureHandle* stream = nullptr;
                if (timed("begin", [&] {
                        return zpsdk_dsp_feature_audio_begin(shared->user, "NanoQUOR-Q", 8000, 16,
                                                             1, &stream);
                    }) == ZPSDK_SUCCESS) {
                    streams_.push_back(stream);
                }
                break;
            }
            case 4: {
                const Within within(streamInside_, any(streams_));
                timed("write", [&] {
                    return zpsdk_dsp_feature_audio_write(streamInside_, piece, kPiece, &complete);
                });
                break;
            }
            case 5: {
                const Within within(streamInside_, any(streams_));
                timed("end", [&] { return zpsdk_dsp_feature_end_of_write(streamInside_); });
                break;
            }
            case 6: {
                const Within within(streamInside_, any(streams_));
                timed("retrieve_data", [&] {
                    return zpsdk_dsp_feature_retrieve_data(streamInside_, &number, &text);
                });
                break;
            }
            case 7:
                if (DspFeatureHandle* stream = any(streams_)) {
                    forget(streams_, stream);
                    timed("release", [&] { return zpsdk_dsp_feature_release(stream); });
                }
                break;
            case 8:
                zpsdk_dsp_get_version();
                zpsdk_dsp_get_build_date();
                break;
            case 9: timed("alg_count", [&] { return table.alg_count(&number); }); break;
            case 10:
                timed("alg_info", [&] {
                    return table.alg_info(pick(22), &number, &number, &text, &text, &text);
                });
                break;
            case 11: {
                DspInterfaceHandle* session = nullptr;
                if (timed("create_pcm_session", [&] {
                        return table.create_pcm_session(ZPSDK_DSP_ID_NANO_QUOR_Q, 8000,
                                                        ZPSDK_DSP_FORMAT_SIGNED_16, 1, 0,
                                                        blockArrived, nullptr, &session);
                    }) == ZPSDK_SUCCESS) {
                    sessions_.push_back(session);
                }
                break;
            }
            case 12: {
                DspInterfaceHandle* session = nullptr;
                if (timed("create_frame_session", [&] {
                        return table.create_frame_session(ZPSDK_DSP_ID_KELBRAND, 2, 1, 0,
                                                          blockArrived, nullptr, &session);
                    }) == ZPSDK_SUCCESS) {
                    sessions_.push_back(session);
                }
                break;
            }
            case 13: {
                const Within within(sessionInside_, any(sessions_));
                timed("write_pcm",
                      [&] { return table.write_pcm(sessionInside_, piece, kPiece, 0, &complete); });
                break;
            }
            case 14: {
                const Within within(sessionInside_, any(sessions_));
                timed("write_frames", [&] {
                    return table.write_frames(sessionInside_, piece, 16, 8, 0, &complete);
                });
                break;
            }
            case 15: {
                const Within within(sessionInside_, any(sessions_));
                timed("write", [&] { return table.write(sessionInside_, piece, 16, &complete); });
                break;
            }
            case 16: {
                const Within within(sessionInside_, any(sessions_));
                timed("end_of_write", [&] { return table.end_of_write(sessionInside_, &number); });
                break;
            }
            case 17: {
                const Within within(sessionInside_, any(sessions_));
                timed("info_by_key", [&] {
                    return table.info_by_key(sessionInside_, ZPSDK_DSP_INFO_NAME, &text);
                });
                break;
            }
            case 18:
                if (DspInterfaceHandle* session = any(sessions_)) {
                    forget(sessions_, session);
                    timed("release_session", [&] { return table.release_session(session); });
                }
                break;
            case 19: {
                const Within within(sessionInside_, any(sessions_));
                timed("retrieve", [&] {
                    char* out = nullptr;
                    const zpsdk_result code = table.retrieve(sessionInside_, nullptr, 0, &out);
                    if (code == ZPSDK_SUCCESS) {
                        check("free_output", table.free_output(out));
                    }
                    return code;
                });
                break;
            }
            case 20:
                timed("data_info_by_key", [&] {
                    return table.data_info_by_key(nullptr, ZPSDK_DSP_DATAINFO_CLASS, &text);
                });
                break;
            case 21: timed("free_block", [&] { return table.free_block(nullptr); }); break;
            case 22: timed("free_output", [&] { return table.free_output(nullptr); }); break;
            default: timed("create_user", [&] { return stressUsers(); }); break;
        }
    }

    // Counted, so that a look at a module that is down can tell that none came up meanwhile.
    static zpsdk_result initialise() {
        ++shared->initialisesUnderWay;
        ++shared->initialisesBegun;
        const zpsdk_result code = zpsdk_dsp_initialize(zpsdk_host_manager());
        --shared->initialisesUnderWay;
        return code;
    }

    zpsdk_result stressUsers() {
        void* user = nullptr;
        const zpsdk_result code = zpsdk_host_create_user(&user);
        if (code == ZPSDK_SUCCESS) {
            check("release user", zpsdk_manager_handle_release(user));
        }
        return code;
    }

    static void blockArrived(void* /*userData*/, DspInterfaceHandle* session,
                             FingerprintBlock* block) {
        if (caller != nullptr) {
            caller->onBlock(session, block);
        } else {
            shared->table->free_block(block);
        }
    }

    // This thread's last initialise has gone; where no other thread holds one, the module is
    // down and must refuse. Another thread may initialise meanwhile, so only a success on a
    // module that is still down counts: it is looked at before and after.
    void expectDownWithoutMe() {
        const std::uint64_t begun = shared->initialisesBegun;
        if (shared->initialisesUnderWay != 0 || zpsdk_host_start_count() != 0) {
            return;
        }
        std::uint32_t number = 0;
        const zpsdk_result code = shared->table->alg_count(&number);
        DspFeatureHandle* stream = nullptr;
        const zpsdk_result begin =
            zpsdk_dsp_feature_audio_begin(shared->user, "NanoQUOR-Q", 8000, 16, 1, &stream);
        if (shared->initialisesBegun == begun) {
            if (code == ZPSDK_SUCCESS) {
                fault("the kept table answered for a module that is down", code);
            }
            if (begin == ZPSDK_SUCCESS) {
                fault("a stream began on a module that is down", begin);
            }
        }
        if (begin == ZPSDK_SUCCESS) {
            zpsdk_dsp_feature_release(stream);
        }
    }

    // A stream of its own, on a module that it keeps up, with no reactions and no failing
    // allocator: unless a forced shutdown came in between, it gives what it gives on one thread.
    void steadyStream() {
        dropWhatAForcedShutdownReleased();
        if (held_ == 0) {
            if (check("initialise", initialise()) != ZPSDK_SUCCESS) {
                return;
            }
            held_ = 1;
        }
        const std::uint64_t before = shared->forcesBegun;
        DspFeatureHandle* stream = nullptr;
        if (check("begin", zpsdk_dsp_feature_audio_begin(shared->user, "NanoQUOR-Q", 8000, 16, 1,
                                                         &stream)) != ZPSDK_SUCCESS) {
            return;
        }
        const std::string text = run(stream);
        const bool undisturbed = shared->forcesBegun == before;
        check("release", zpsdk_dsp_feature_release(stream));
        if (undisturbed) {
            ++shared->undisturbedStreams;
            if (text != shared->reference) {
                fault(("an undisturbed stream gave another result: " + text.substr(0, 40)).c_str());
            }
        }
    }

public:
    static std::string run(DspFeatureHandle* stream) {
        const test::Bytes& pcm = audio();
        for (std::size_t at = 0; at < pcm.size(); at += kPiece) {
            if (zpsdk_dsp_feature_audio_write(stream, pcm.data() + at, kPiece, nullptr) !=
                ZPSDK_SUCCESS) {
                return "a write failed";
            }
        }
        const char* text = nullptr;
        if (zpsdk_dsp_feature_end_of_write(stream) != ZPSDK_SUCCESS ||
            zpsdk_dsp_feature_retrieve_data(stream, nullptr, &text) != ZPSDK_SUCCESS ||
            text == nullptr) {
            return "no text";
        }
        return text;
    }

private:
    std::minstd_rand random_;
    bool steady_;
    unsigned reactOn_ = 0;
    bool reacting_ = false;
    int held_ = 0;
    std::uint64_t forcedSeen_ = 0;
    std::vector<DspFeatureHandle*> streams_;
    std::vector<DspInterfaceHandle*> sessions_;
    DspFeatureHandle* streamInside_ = nullptr;
    DspInterfaceHandle* sessionInside_ = nullptr;
};

void reactToLine(std::uint32_t /*line*/, const char* /*source*/, std::uint32_t category,
                 zpsdk_result /*code*/, const char* /*format*/, ...) {
    if (caller != nullptr) {
        const std::uint32_t kind = category == ZPSDK_LOG_TRACE  ? 1
                                   : category == ZPSDK_LOG_INFO ? 2
                                                                : 3;
        caller->onLine(kind);
    }
}

TEST(RandomCalls, OnManyThreadsAndFromEveryLineKeepEveryRule) {
    const char* seconds = std::getenv("ZPSDK_RANDOM_CALLS_SECONDS");
    const auto until = seconds != nullptr ? Clock::now() + std::chrono::seconds(std::atoi(seconds))
                                          : Clock::time_point::max();
    const int rounds = seconds != nullptr ? 1'000'000 : 13;
    const int actionsEach = seconds != nullptr ? 4000 : 3000;

    Shared state;
    shared = &state;
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    const void* table = nullptr;
    ASSERT_EQ(
        zpsdk_host_manager()->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &table),
        ZPSDK_SUCCESS);
    state.table = static_cast<const zpsdk_dsp_interface*>(table);
    ASSERT_EQ(zpsdk_host_create_user(&state.user), ZPSDK_SUCCESS);
    DspFeatureHandle* stream = nullptr;
    ASSERT_EQ(zpsdk_dsp_feature_audio_begin(state.user, "NanoQUOR-Q", 8000, 16, 1, &stream),
              ZPSDK_SUCCESS);
    state.reference = Caller::run(stream);
    ASSERT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
    ASSERT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);

    std::ranges::fill(zpsdk_manager_log_flags, ZPSDK_LOG_ERROR | ZPSDK_LOG_INFO | ZPSDK_LOG_TRACE);
    zpsdk_manager_log_callback = reactToLine;
    zpsdk_host_set_allocator(&kSometimesFailing);
    int round = 0;
    for (; round < rounds && Clock::now() < until && state.faults == 0; ++round) {
        const int threads = 4 + round % 13;
        std::latch start(threads);
        std::atomic<int> others = threads - 1;
        std::vector<std::jthread> running;
        running.reserve(threads);
        for (int thread = 0; thread < threads; ++thread) {
            running.emplace_back([&, thread] {
                const bool steady = thread == 0;
                Caller calls(static_cast<unsigned>(round * 100 + thread + 1), steady);
                start.arrive_and_wait();
                calls.run(until, actionsEach, others);
                others -= steady ? 0 : 1;
            });
        }
        running.clear();

        // A thread can't tell whether its initialise came before or after a forced shutdown of
        // another, so some may be left; once they are undone, nothing keeps the module up.
        while (zpsdk_dsp_shutdown() == ZPSDK_SUCCESS) {
        }
        if (zpsdk_host_start_count() != 0) {
            fault("the module stays up with nothing open", zpsdk_host_start_count());
        }
        std::uint32_t number = 0;
        if (const zpsdk_result code = state.table->alg_count(&number);
            code != ZPSDK_HOST_NOT_INITIALIZED) {
            fault("the kept table answered for a module that is down", code);
        }
        DspFeatureHandle* left = nullptr;
        if (const zpsdk_result code =
                zpsdk_dsp_feature_audio_begin(state.user, "NanoQUOR-Q", 8000, 16, 1, &left);
            code != ZPSDK_DSP_NOT_INITIALIZED) {
            fault("a stream began on a module that is down", code);
        }
    }
    zpsdk_host_set_allocator(nullptr);
    freeAllWaiting();
    zpsdk_manager_log_callback = nullptr;
    std::ranges::fill(zpsdk_manager_log_flags, 0);
    std::printf(
        "%d rounds, %llu calls, %llu forced shutdowns that went through, %llu undisturbed streams "
        "compared, longest call %lld us\n",
        round, static_cast<unsigned long long>(state.calls.load()),
        static_cast<unsigned long long>(state.forcedDown.load()),
        static_cast<unsigned long long>(state.undisturbedStreams.load()),
        static_cast<long long>(state.longestCallUs.load()));
    EXPECT_LT(state.longestCallUs, std::chrono::microseconds(kLongestCall).count());
    EXPECT_EQ(zpsdk_manager_handle_release(state.user), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_host_start_count(), 0U);
    shared = nullptr;
}

// Attacks on the lifecycle's rules, each thread at one of them at random: table sessions opened
// while other threads force the host down, initialise and shutdown pairs from log lines, an
// allocator that takes a lock that threads hold around their initialises and shutdowns, callbacks
// of every kind that throw, and now and then a pause of every thread, in which one forces the host
// down and all check that nothing succeeds on the module that is down. Afterwards no session that
// an opening gave out is open, and nothing keeps the module in use.
namespace attacks {

std::recursive_mutex applicationLock;
thread_local std::minstd_rand dice;
thread_local bool throwing = false;
thread_local bool pausing = false;  // the lines of a pause start nothing

bool oneIn(unsigned count) {
    return dice() % count == 0;
}

void* lockingAllocate(std::size_t size) {
    const std::lock_guard guard(applicationLock);
    if (throwing && oneIn(400)) {
        throw std::bad_alloc();
    }
    return std::malloc(size);
}

void* lockingReallocate(void* memory, std::size_t size) {
    const std::lock_guard guard(applicationLock);
    return std::realloc(memory, size);
}

void lockingFree(void* memory) {
    const std::lock_guard guard(applicationLock);
    std::free(memory);
}

constexpr zpsdk_allocator kLocking{lockingAllocate, lockingReallocate, lockingFree};

std::atomic<std::uint64_t> pairs;
std::atomic<std::uint64_t> actions;
std::atomic<std::uint64_t> forcedDown;  // by the threads, outside the pauses
std::atomic<std::uint64_t> forcedPauses;
std::atomic<int> faults;

void attackFault(const char* what, zpsdk_result code) {
    if (faults++ < 20) {
        ADD_FAILURE() << what << " 0x" << std::hex << code;
    }
}

// Run by the last thread to arrive at a pause, while the others wait outside the module.
void forceInPause() noexcept {
    const zpsdk_result forced = zpsdk_host_force_shutdown();
    forcedPauses += forced == ZPSDK_SUCCESS ? 1 : 0;
    if (forced != ZPSDK_SUCCESS) {
        attackFault("a forced shutdown with every thread outside the module", forced);
    }
}

using Pause = std::barrier<void (*)() noexcept>;

// An initialise and a shutdown from a line, as a pair: the shutdown is refused only where it would
// be the last, since the call that logged is a user. Then, now and then, the line throws.
void pairOnLine(std::uint32_t /*line*/, const char* /*source*/, std::uint32_t /*category*/,
                zpsdk_result /*code*/, const char* /*format*/, ...) {
    if (!pausing && oneIn(8) && zpsdk_dsp_initialize(zpsdk_host_manager()) == ZPSDK_SUCCESS) {
        ++pairs;
        const zpsdk_result stopped = zpsdk_dsp_shutdown();
        if (stopped != ZPSDK_SUCCESS && stopped != ZPSDK_DSP_IN_USE &&
            stopped != ZPSDK_DSP_NOT_INITIALIZED) {
            attackFault("a shutdown paired from a line answered", stopped);
        }
    }
    if (throwing && oneIn(16)) {
        throw std::runtime_error("from a line");
    }
}

void throwingBlock(void* userData, DspInterfaceHandle* /*session*/, FingerprintBlock* block) {
    static_cast<const zpsdk_dsp_interface*>(userData)->free_block(block);
    if (throwing && oneIn(2)) {
        throw std::runtime_error("from a block");
    }
}

zpsdk_result throwingDelete(void* object) {
    delete static_cast<int*>(object);
    throw std::runtime_error("from a delete callback");
}

class Attacker {
public:
    Attacker(unsigned seed, const zpsdk_dsp_interface& table, void* user, Pause& pause)
        : table_(table), user_(user), pause_(pause) {
        dice.seed(seed);
        throwing = oneIn(2);
    }

    void run(int count) {
        for (int action = 0; action < count; ++action) {
            if (action % 500 == 499) {
                pauseAll();
            }
            act();
        }
        pauseAll();
    }

    // Every session given out, open or released.
    std::vector<DspInterfaceHandle*> given;

private:
    void act() {
        ++actions;
        switch (dice() % 8) {
            case 0: open(); break;
            case 1: write(); break;
            case 2: closeOne(); break;
            case 3: forcedDown += zpsdk_host_force_shutdown() == ZPSDK_SUCCESS ? 1 : 0; break;
            case 4: lifecycleUnderTheLock(); break;
            case 5: stream(); break;
            case 6: throwingHandle(); break;
            default: lifecycle(); break;
        }
    }

    void open() {
        DspInterfaceHandle* session = nullptr;
        if (table_.create_pcm_session(ZPSDK_DSP_ID_NANO_QUOR_Q, 8000, ZPSDK_DSP_FORMAT_SIGNED_16, 1,
                                      0, throwingBlock, const_cast<zpsdk_dsp_interface*>(&table_),
                                      &session) == ZPSDK_SUCCESS) {
            given.push_back(session);
            open_.push_back(session);
        }
    }

    void write() {
        if (!open_.empty()) {
            static const std::vector<short> kPcm(8000, 1000);
            std::uint8_t complete = 0;
            table_.write_pcm(open_[dice() % open_.size()], kPcm.data(), kPcm.size() * 2, 0,
                             &complete);
        }
    }

    void closeOne() {
        if (!open_.empty()) {
            const std::size_t index = dice() % open_.size();
            table_.release_session(open_[index]);
            open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    void lifecycle() {
        if (zpsdk_dsp_initialize(zpsdk_host_manager()) == ZPSDK_SUCCESS) {
            ++started_;
        }
        if (started_ > 0 && oneIn(2) && zpsdk_dsp_shutdown() == ZPSDK_SUCCESS) {
            --started_;
        }
    }

    void lifecycleUnderTheLock() {
        const std::lock_guard guard(applicationLock);
        lifecycle();
    }

    void stream() {
        DspFeatureHandle* stream = nullptr;
        if (zpsdk_dsp_feature_audio_begin(user_, "NanoQUOR-Q", 8000, 16, 1, &stream) ==
            ZPSDK_SUCCESS) {
            static const std::vector<short> kPcm(4000, -1000);
            zpsdk_dsp_feature_audio_write(stream, kPcm.data(), kPcm.size() * 2, nullptr);
            zpsdk_dsp_feature_release(stream);
        }
    }

    void throwingHandle() {
        const HandleManagerInterface* handles = nullptr;
        zpsdk_host_manager()->acquire_interface(ZPSDK_HANDLE_MANAGER_INTERFACE, nullptr, nullptr,
                                                reinterpret_cast<const void**>(&handles));
        auto* object = new int(0);
        if (handles->register_handle(nullptr, object, 0x7417, throwingDelete) != ZPSDK_SUCCESS) {
            delete object;
            return;
        }
        if (const zpsdk_result released = zpsdk_manager_handle_release(object);
            released != ZPSDK_SUCCESS) {
            attackFault("a handle whose delete callback throws was not released", released);
        }
    }

    // Every thread stands still outside the module while one forces the host down; then each
    // finds its sessions closed and nothing to open, and waits for the others before it goes on.
    void pauseAll() {
        pausing = true;
        pause_.arrive_and_wait();
        if (!open_.empty()) {
            const char* text = nullptr;
            if (const zpsdk_result code =
                    table_.info_by_key(open_.front(), ZPSDK_DSP_INFO_NAME, &text);
                code != ZPSDK_HOST_UNKNOWN_HANDLE) {
                attackFault("a session answered while the module was down", code);
            }
        }
        open_.clear();
        started_ = 0;
        DspInterfaceHandle* session = nullptr;
        if (const zpsdk_result code = table_.create_pcm_session(ZPSDK_DSP_ID_NANO_QUOR_Q, 8000,
                                                                ZPSDK_DSP_FORMAT_SIGNED_16, 1, 0,
                                                                nullptr, nullptr, &session);
            code == ZPSDK_SUCCESS) {
            attackFault("a session opened on a module that is down", code);
        }
        DspFeatureHandle* stream = nullptr;
        if (const zpsdk_result code =
                zpsdk_dsp_feature_audio_begin(user_, "NanoQUOR-Q", 8000, 16, 1, &stream);
            code == ZPSDK_SUCCESS) {
            attackFault("a stream began on a module that is down", code);
        }
        pause_.arrive_and_wait();
        pausing = false;
    }

    const zpsdk_dsp_interface& table_;
    void* user_;
    Pause& pause_;
    std::vector<DspInterfaceHandle*> open_;
    int started_ = 0;
};

}  // namespace attacks

TEST(RandomCalls, AttacksOnTheLifecycleKeepEveryRule) {
    using namespace attacks;
    const char* seconds = std::getenv("ZPSDK_RANDOM_CALLS_SECONDS");
    const auto until = seconds != nullptr ? Clock::now() + std::chrono::seconds(std::atoi(seconds))
                                          : Clock::time_point::max();
    const int rounds = seconds != nullptr ? 1'000'000 : 4;
    void* user = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    const void* found = nullptr;
    zpsdk_host_manager()->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &found);
    const auto& table = *static_cast<const zpsdk_dsp_interface*>(found);
    ASSERT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);

    std::ranges::fill(zpsdk_manager_log_flags, ZPSDK_LOG_ERROR | ZPSDK_LOG_INFO);
    zpsdk_manager_log_callback = pairOnLine;
    zpsdk_host_set_allocator(&kLocking);
    int round = 0;
    do {
        const int threads = 4 + round % 9;
        Pause pause(threads, forceInPause);
        std::vector<std::vector<DspInterfaceHandle*>> given(threads);
        {
            std::vector<std::jthread> running;
            running.reserve(threads);
            for (int thread = 0; thread < threads; ++thread) {
                running.emplace_back([&, thread] {
                    Attacker attacker(static_cast<unsigned>(round * 100 + thread + 1), table, user,
                                      pause);
                    attacker.run(2000);
                    given[thread] = std::move(attacker.given);
                });
            }
        }
        for (const auto& each : given) {
            for (DspInterfaceHandle* session : each) {
                const char* text = nullptr;
                if (const zpsdk_result code =
                        table.info_by_key(session, ZPSDK_DSP_INFO_NAME, &text);
                    code != ZPSDK_HOST_UNKNOWN_HANDLE) {
                    attackFault("a session outlived every forced shutdown", code);
                }
            }
        }
        if (zpsdk_host_start_count() != 0) {
            attackFault("the host counts a start with the module down", zpsdk_host_start_count());
        }
        if (zpsdk_dsp_initialize(zpsdk_host_manager()) != ZPSDK_SUCCESS ||
            zpsdk_dsp_shutdown() != ZPSDK_SUCCESS) {
            attackFault("the next start-up's last shutdown found the module in use", 0);
        }
        ++round;
    } while (round < rounds && Clock::now() < until && faults == 0);
    zpsdk_host_set_allocator(nullptr);
    zpsdk_manager_log_callback = nullptr;
    std::ranges::fill(zpsdk_manager_log_flags, 0);
    std::printf(
        "%d rounds, %llu actions, %llu forced shutdowns that went through, %llu in pauses, %llu "
        "pairs from lines\n",
        round, static_cast<unsigned long long>(actions.load()),
        static_cast<unsigned long long>(forcedDown.load()),
        static_cast<unsigned long long>(forcedPauses.load()),
        static_cast<unsigned long long>(pairs.load()));
    EXPECT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
    EXPECT_EQ(faults, 0);
}

}  // namespace
