// The last shutdown against a stream or a session that another thread opens at the same moment.
// Either may come first; what must never be is one that is open on a module that went down.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/log_capture.h"

#include "zpsdk/dsp.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace {

// Each round starts the module and stops it again: a few milliseconds, about ten under TSan.
constexpr int kRounds = 100;

// What a shutdown refused for users gives: the host of zpsdk/host.h answers 1.
constexpr zpsdk_result kInUse = 0x90a10001;

struct Opened {
    zpsdk_result code = ZPSDK_SUCCESS;
    std::function<zpsdk_result()> finish;  // ends what was opened and closes it
};

// TVR5 takes long to open, which widens the race.
Opened openStream(const zpsdk_dsp_interface& /*table*/, void* user) {
    DspFeatureHandle* stream = nullptr;
    const zpsdk_result code = zpsdk_dsp_feature_audio_begin(user, "TVR5", 44100, 16, 2, &stream);
    return {code, [stream] {
                const zpsdk_result ended = zpsdk_dsp_feature_end_of_write(stream);
                const zpsdk_result released = zpsdk_dsp_feature_release(stream);
                return ended != ZPSDK_SUCCESS ? ended : released;
            }};
}

Opened finishing(const zpsdk_dsp_interface& table, zpsdk_result code, DspInterfaceHandle* session) {
    return {code, [table, session] {
                std::uint32_t endFlags = 0;
                const zpsdk_result ended = table.end_of_write(session, &endFlags);
                const zpsdk_result released = table.release_session(session);
                return ended != ZPSDK_SUCCESS ? ended : released;
            }};
}

Opened openPcmSession(const zpsdk_dsp_interface& table, void* /*user*/) {
    DspInterfaceHandle* session = nullptr;
    const zpsdk_result code = table.create_pcm_session(
        ZPSDK_DSP_ID_TVR5, 44100, ZPSDK_DSP_FORMAT_SIGNED_16, 2, 0, nullptr, nullptr, &session);
    return finishing(table, code, session);
}

Opened openFrameSession(const zpsdk_dsp_interface& table, void* /*user*/) {
    DspInterfaceHandle* session = nullptr;
    const zpsdk_result code =
        table.create_frame_session(ZPSDK_DSP_ID_KELBRAND, 2, 1, 0, nullptr, nullptr, &session);
    return finishing(table, code, session);
}

struct Opening {
    const char* label;
    Opened (*open)(const zpsdk_dsp_interface& table, void* user);
    zpsdk_result onceDown;  // what opening gives when the shutdown came first
};

void PrintTo(const Opening& opening, std::ostream* out) {
    *out << opening.label;
}

// Runs both at once, the second up to three yields after the first, so that the rounds fall on
// different moments of the first. Which one comes first is left open.
template <typename First, typename Second>
void race(int round, First first, Second second) {
    std::latch start(2);
    const std::jthread one([&] {
        start.arrive_and_wait();
        first();
    });
    const std::jthread other([&] {
        start.arrive_and_wait();
        for (int yield = 0; yield < round % 4; ++yield) {
            std::this_thread::yield();
        }
        second();
    });
}

class LastShutdown : public testing::TestWithParam<Opening> {
protected:
    LastShutdown() { EXPECT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS); }
    ~LastShutdown() override { zpsdk_manager_handle_release(user); }

    // The host's copy of the table goes with the module.
    zpsdk_dsp_interface startUp() {
        const void* table = nullptr;
        EXPECT_EQ(zpsdk_dsp_initialize(manager), ZPSDK_SUCCESS);
        EXPECT_EQ(manager->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &table),
                  ZPSDK_SUCCESS);
        return table != nullptr ? *static_cast<const zpsdk_dsp_interface*>(table)
                                : zpsdk_dsp_interface{};
    }

    const ManagerHandle* manager = zpsdk_host_manager();
    void* user = nullptr;
};

TEST_P(LastShutdown, AgainstAnOpeningEitherComesFirstAndTheOtherIsRefused) {
    const Opening& opening = GetParam();
    for (int round = 0; round < kRounds; ++round) {
        const zpsdk_dsp_interface table = startUp();
        Opened opened;
        zpsdk_result shutDown = ZPSDK_SUCCESS;
        race(
            round, [&] { opened = opening.open(table, user); },
            [&] { shutDown = zpsdk_dsp_shutdown(); });

        if (opened.code == ZPSDK_SUCCESS) {
            ASSERT_EQ(shutDown, kInUse) << "round " << round;
            EXPECT_GT(zpsdk_host_start_count(), 0U);
            EXPECT_EQ(opened.finish(), ZPSDK_SUCCESS);
            ASSERT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
        } else {
            ASSERT_EQ(opened.code, opening.onceDown) << "round " << round;
            ASSERT_EQ(shutDown, ZPSDK_SUCCESS);
        }
        ASSERT_EQ(zpsdk_host_start_count(), 0U);
    }
}

INSTANTIATE_TEST_SUITE_P(
    All, LastShutdown,
    testing::Values(Opening{"Stream", openStream, ZPSDK_DSP_NOT_INITIALIZED},
                    Opening{"PcmSession", openPcmSession, ZPSDK_HOST_NOT_INITIALIZED},
                    Opening{"FrameSession", openFrameSession, ZPSDK_HOST_NOT_INITIALIZED}),
    [](const auto& each) { return std::string(each.param.label); });

// Streams that write without a pause from several threads. Each writes until the shutdown has
// answered, or on its own until a limit far beyond the time that answer takes, however slow the
// build.
TEST(LastShutdown, WhileStreamsWriteIsRefusedAtOnce) {
    constexpr int kThreads = 8;
    constexpr int kMostWrites = 20'000;
    const std::vector<unsigned char> frames(256 * 2);
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    void* user = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);

    std::latch writing(kThreads);
    std::atomic<bool> answered;
    std::atomic<int> writersThatReachedTheLimit;
    zpsdk_result shutDown = ZPSDK_SUCCESS;
    const test::LogCapture log(ZPSDK_LOG_ERROR);
    {
        std::vector<std::jthread> writers;
        writers.reserve(kThreads);
        for (int thread = 0; thread < kThreads; ++thread) {
            writers.emplace_back([&] {
                DspFeatureHandle* stream = nullptr;
                EXPECT_EQ(zpsdk_dsp_feature_audio_begin(user, "NanoQUOR-Q", 8000, 16, 1, &stream),
                          ZPSDK_SUCCESS);
                int writes = 0;
                for (; !answered && writes < kMostWrites; ++writes) {
                    if (writes == 1) {
                        writing.count_down();
                    }
                    EXPECT_EQ(zpsdk_dsp_feature_audio_write(stream, frames.data(), frames.size(),
                                                            nullptr),
                              ZPSDK_SUCCESS);
                }
                writersThatReachedTheLimit += writes == kMostWrites ? 1 : 0;
                EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
            });
        }
        writing.wait();
        shutDown = zpsdk_dsp_shutdown();
        answered = true;
    }
    EXPECT_EQ(shutDown, kInUse);
    EXPECT_EQ(writersThatReachedTheLimit, 0) << "the shutdown waited for the writes";
    EXPECT_TRUE(
        std::ranges::count(log.lines, "- 1 a10000 DSP Shutdown Failed: services still in use"));
    EXPECT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

// Every lifecycle call of the module and of the table's sessions, at random on several threads. A
// thread that holds an initialise of its own knows that the module is up: it opens whatever it
// asks for, and what it has open works, whatever the other threads do meanwhile.
class RandomCalls {
public:
    RandomCalls(void* user, const zpsdk_dsp_interface& table, unsigned seed)
        : user_(user), table_(table), random_(seed) {}

    void run(int calls) {
        for (int call = 0; call < calls; ++call) {
            step(std::uniform_int_distribution(0, 7)(random_));
        }
        while (!streams_.empty()) {
            step(3);
        }
        while (!sessions_.empty()) {
            step(6);
        }
        while (held_ > 0) {
            step(1);
        }
    }

private:
    void step(int choice) {
        switch (choice) {
            case 0:
                if (held_ < 3) {
                    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
                    ++held_;
                }
                break;
            case 1:
                if (held_ > 0 && streams_.empty() && sessions_.empty()) {
                    const zpsdk_result answer = zpsdk_dsp_shutdown();
                    ASSERT_TRUE(answer == ZPSDK_SUCCESS || answer == kInUse) << std::hex << answer;
                    held_ -= answer == ZPSDK_SUCCESS ? 1 : 0;
                }
                break;
            case 2: begin(); break;
            case 3:
                if (!streams_.empty()) {
                    ASSERT_EQ(zpsdk_dsp_feature_release(streams_.back()), ZPSDK_SUCCESS);
                    streams_.pop_back();
                }
                break;
            case 4:
                for (DspFeatureHandle* stream : streams_) {
                    ASSERT_EQ(
                        zpsdk_dsp_feature_audio_write(stream, kPcm.data(), kPcm.size(), nullptr),
                        ZPSDK_SUCCESS);
                }
                break;
            case 5: open(); break;
            case 6:
                if (!sessions_.empty()) {
                    ASSERT_EQ(table_.release_session(sessions_.back()), ZPSDK_SUCCESS);
                    sessions_.pop_back();
                }
                break;
            case 7:
                for (DspInterfaceHandle* session : sessions_) {
                    std::uint8_t complete = 0;
                    ASSERT_EQ(table_.write_pcm(session, kPcm.data(), kPcm.size(), 0, &complete),
                              ZPSDK_SUCCESS);
                }
                break;
        }
    }

    void begin() {
        DspFeatureHandle* stream = nullptr;
        const zpsdk_result code =
            zpsdk_dsp_feature_audio_begin(user_, "NanoQUOR-Q", 8000, 16, 1, &stream);
        if (code == ZPSDK_SUCCESS) {
            streams_.push_back(stream);
        } else {
            ASSERT_EQ(held_, 0);
            ASSERT_EQ(code, ZPSDK_DSP_NOT_INITIALIZED);
        }
    }

    // During another thread's first initialise the module refuses; once it is down, the host.
    void open() {
        DspInterfaceHandle* session = nullptr;
        const zpsdk_result code =
            table_.create_pcm_session(ZPSDK_DSP_ID_NANO_QUOR_Q, 8000, ZPSDK_DSP_FORMAT_SIGNED_16, 1,
                                      0, nullptr, nullptr, &session);
        if (code == ZPSDK_SUCCESS) {
            sessions_.push_back(session);
        } else {
            ASSERT_EQ(held_, 0);
            ASSERT_TRUE(code == ZPSDK_HOST_NOT_INITIALIZED || code == ZPSDK_DSP_NOT_INITIALIZED)
                << std::hex << code;
        }
    }

    static constexpr std::array<unsigned char, 160> kPcm{};

    void* user_;
    const zpsdk_dsp_interface& table_;
    std::minstd_rand random_;
    int held_ = 0;
    std::vector<DspFeatureHandle*> streams_;
    std::vector<DspInterfaceHandle*> sessions_;
};

TEST(LastShutdown, AmongRandomCallsOnEightThreadsNeverPassesWhatIsOpen) {
    constexpr int kThreads = 8;
    constexpr int kCallsEach = 3000;
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    const void* table = nullptr;
    ASSERT_EQ(
        zpsdk_host_manager()->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &table),
        ZPSDK_SUCCESS);
    void* user = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);
    ASSERT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
    {
        std::latch start(kThreads);
        std::vector<std::jthread> threads;
        threads.reserve(kThreads);
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                RandomCalls calls(user, *static_cast<const zpsdk_dsp_interface*>(table),
                                  static_cast<unsigned>(thread) + 1);
                start.arrive_and_wait();
                calls.run(kCallsEach);
            });
        }
    }
    EXPECT_EQ(zpsdk_host_start_count(), 0U);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_DSP_NOT_INITIALIZED);
    EXPECT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
}

// Forced shutdowns on several threads at once, with a stream open: each answers success, the
// module goes down once, and the host counts no start.
TEST(LastShutdown, ForcedShutdownsThatMeetTakeTheModuleDownOnce) {
    constexpr int kThreads = 4;
    void* user = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);
    for (int round = 0; round < kRounds * 2; ++round) {
        ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
        ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
        DspFeatureHandle* stream = nullptr;
        ASSERT_EQ(zpsdk_dsp_feature_audio_begin(user, "NanoQUOR-Q", 8000, 16, 1, &stream),
                  ZPSDK_SUCCESS);
        std::array<zpsdk_result, kThreads> answers{};
        {
            std::latch start(kThreads);
            std::vector<std::jthread> forcing;
            forcing.reserve(kThreads);
            for (zpsdk_result& answer : answers) {
                forcing.emplace_back([&] {
                    start.arrive_and_wait();
                    answer = zpsdk_host_force_shutdown();
                });
            }
        }
        for (const zpsdk_result answer : answers) {
            ASSERT_EQ(answer, ZPSDK_SUCCESS) << "round " << round;
        }
        ASSERT_EQ(zpsdk_host_start_count(), 0U) << "round " << round;
        ASSERT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_DSP_NOT_INITIALIZED);
    }
    EXPECT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
}

// One thread opens table sessions until it is refused, while another forces the host down until it
// succeeds: every session given out is closed by the forced shutdown, none is open on the module
// that went down, and the next start-up's last shutdown finds nothing in use. The window is the
// moment between the module's create and the host's registration, which no callback reaches, so
// the rounds are many.
TEST(LastShutdown, AForcedShutdownClosesEverySessionThatItsOpeningsGaveOut) {
    for (int round = 0; round < kRounds * 10; ++round) {
        ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
        const void* found = nullptr;
        zpsdk_host_manager()->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &found);
        const auto& table = *static_cast<const zpsdk_dsp_interface*>(found);
        std::vector<DspInterfaceHandle*> given;
        {
            std::atomic<bool> openedOne{false};
            // Between two of its calls the opening thread is in the window, and the forced shutdown
            // finds no call under way only there, or once the thread has given up.
            const std::jthread opening([&] {
                for (int opened = 0; opened < 200;
                     ++opened, openedOne = true, openedOne.notify_one()) {
                    DspInterfaceHandle* session = nullptr;
                    if (table.create_pcm_session(ZPSDK_DSP_ID_NANO_QUOR_Q, 8000,
                                                 ZPSDK_DSP_FORMAT_SIGNED_16, 1, 0, nullptr, nullptr,
                                                 &session) != ZPSDK_SUCCESS) {
                        return;
                    }
                    given.push_back(session);
                }
            });
            openedOne.wait(false);
            while (zpsdk_host_force_shutdown() != ZPSDK_SUCCESS) {
            }
        }
        for (DspInterfaceHandle* session : given) {
            const char* text = nullptr;
            ASSERT_EQ(table.info_by_key(session, ZPSDK_DSP_INFO_NAME, &text),
                      ZPSDK_HOST_UNKNOWN_HANDLE)
                << "round " << round << ": a session outlived the forced shutdown";
        }
        ASSERT_EQ(zpsdk_host_start_count(), 0U) << "round " << round;
    }
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

// An application that guards its calls into the module with a lock of its own, which its log
// callback takes too. The shutdown's log lines run while the writer's calls go on.
std::mutex applicationLock;

void takeTheApplicationsLock(std::uint32_t /*line*/, const char* /*source*/,
                             std::uint32_t /*category*/, zpsdk_result /*code*/,
                             const char* /*format*/, ...) {
    const std::lock_guard guard(applicationLock);
}

TEST(LastShutdown, LogsNoLineWhileItHoldsCallsOff) {
    constexpr int kShutdowns = 2000;
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    void* user = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);
    DspFeatureHandle* stream = nullptr;
    ASSERT_EQ(zpsdk_dsp_feature_audio_begin(user, "NanoQUOR-Q", 8000, 16, 1, &stream),
              ZPSDK_SUCCESS);
    std::ranges::fill(zpsdk_manager_log_flags, ZPSDK_LOG_ERROR | ZPSDK_LOG_INFO);
    zpsdk_manager_log_callback = takeTheApplicationsLock;
    std::atomic<bool> done;
    {
        const std::jthread writer([&] {
            const std::array<unsigned char, 160> pcm{};
            while (!done) {
                const std::lock_guard guard(applicationLock);
                EXPECT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data(), pcm.size(), nullptr),
                          ZPSDK_SUCCESS);
            }
        });
        for (int round = 0; round < kShutdowns; ++round) {
            ASSERT_EQ(zpsdk_dsp_shutdown(), kInUse) << "round " << round;
        }
        done = true;
    }
    zpsdk_manager_log_callback = nullptr;
    std::ranges::fill(zpsdk_manager_log_flags, 0);
    EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

}  // namespace
