// A host's log callback that calls back into the module, on the thread of the call that logged: the
// call in progress is a user of the module, and completes.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/module.h"
#include "support/signals.h"
#include "support/watchdog.h"
#include "zpsdk/dsp.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace {

// A shutdown refused for a user: the call in progress, or what the host of zpsdk/host.h counts.
constexpr zpsdk_result kInUse = 0x90a10001;

// What the callback does on the first error line it gets, or on every line, and what each gave.
std::function<zpsdk_result()> reaction;
bool onEveryLine = false;
std::vector<zpsdk_result> answers;

void react(std::uint32_t /*line*/, const char* /*source*/, std::uint32_t category,
           zpsdk_result /*code*/, const char* /*format*/, ...) {
    if (onEveryLine || (category == ZPSDK_LOG_ERROR && answers.empty())) {
        answers.push_back(reaction());
    }
}

class CallingBack : public testing::Test {
protected:
    CallingBack() {
        answers.clear();
        onEveryLine = false;
        std::ranges::fill(zpsdk_manager_log_flags, ZPSDK_LOG_ERROR);
        zpsdk_manager_log_callback = react;
    }
    ~CallingBack() override {
        zpsdk_manager_log_callback = nullptr;
        std::ranges::fill(zpsdk_manager_log_flags, 0);
    }

    // A rate that TVR5 refuses: the begin fails and logs on its way out.
    zpsdk_result beginAtAnOddRate() {
        return zpsdk_dsp_feature_audio_begin(module->user, "TVR5", 12345, 16, 2, &stream);
    }

    const test::Watchdog watchdog{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::optional<test::RunningModule> module{std::in_place};
    DspFeatureHandle* stream = nullptr;
};

TEST_F(CallingBack, AShutdownFromInsideACallIsRefusedAndTheCallCompletes) {
    reaction = zpsdk_dsp_shutdown;
    EXPECT_EQ(beginAtAnOddRate(), ZPSDK_DSP_INVALID_ARGUMENT);
    EXPECT_EQ(answers, std::vector{kInUse});
    EXPECT_EQ(zpsdk_dsp_feature_audio_begin(module->user, "TVR5", 44100, 16, 2, &stream),
              ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
}

// The trace line that a call begins with, and the error line that it ends with, are its own too.
TEST_F(CallingBack, AShutdownFromAnyLineOfACallIsRefused) {
    std::ranges::fill(zpsdk_manager_log_flags, ZPSDK_LOG_ERROR | ZPSDK_LOG_TRACE);
    onEveryLine = true;
    reaction = zpsdk_dsp_shutdown;
    EXPECT_EQ(beginAtAnOddRate(), ZPSDK_DSP_INVALID_ARGUMENT);
    EXPECT_GT(answers.size(), 1U);
    EXPECT_THAT(answers, testing::Each(kInUse));
    EXPECT_EQ(zpsdk_dsp_feature_audio_begin(module->user, "TVR5", 44100, 16, 2, &stream),
              ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
}

TEST_F(CallingBack, AShutdownFromInsideATableSessionsOpeningIsRefused) {
    reaction = zpsdk_dsp_shutdown;
    DspInterfaceHandle* session = nullptr;
    EXPECT_NE(
        module->table->create_pcm_session(ZPSDK_DSP_ID_TVR5, 12345, ZPSDK_DSP_FORMAT_SIGNED_16, 2,
                                          0, nullptr, nullptr, &session),
        ZPSDK_SUCCESS);
    EXPECT_EQ(answers, std::vector{kInUse});
    EXPECT_EQ(
        module->table->create_pcm_session(ZPSDK_DSP_ID_TVR5, 44100, ZPSDK_DSP_FORMAT_SIGNED_16, 2,
                                          0, nullptr, nullptr, &session),
        ZPSDK_SUCCESS);
    EXPECT_EQ(module->table->release_session(session), ZPSDK_SUCCESS);
}

TEST_F(CallingBack, AnInitialiseFromInsideACallCountsOnce) {
    reaction = [] { return zpsdk_dsp_initialize(zpsdk_host_manager()); };
    EXPECT_EQ(beginAtAnOddRate(), ZPSDK_DSP_INVALID_ARGUMENT);
    EXPECT_EQ(answers, std::vector{ZPSDK_SUCCESS});
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
    EXPECT_GT(zpsdk_host_start_count(), 0U) << "the first initialise's count went too";
}

// A shutdown from a callback that finds another initialise outstanding is not the last one: it
// counts down, and the application's own last shutdown takes the module down.
TEST_F(CallingBack, AnInitialiseAndAShutdownFromInsideACallLeaveTheCountAsItWas) {
    reaction = [] {
        const zpsdk_result started = zpsdk_dsp_initialize(zpsdk_host_manager());
        return started != ZPSDK_SUCCESS ? started : zpsdk_dsp_shutdown();
    };
    EXPECT_EQ(beginAtAnOddRate(), ZPSDK_DSP_INVALID_ARGUMENT);
    EXPECT_EQ(answers, std::vector{ZPSDK_SUCCESS});
    module.reset();
    EXPECT_EQ(zpsdk_host_start_count(), 0U) << "the module stays up";
    int user = 0;
    EXPECT_EQ(zpsdk_dsp_feature_audio_begin(&user, "TVR5", 44100, 16, 2, &stream),
              ZPSDK_DSP_NOT_INITIALIZED);
}

// The module refuses before the host releases anything, so the write completes on a stream that
// is still open.
TEST_F(CallingBack, AForcedShutdownFromInsideAWriteIsRefusedAndReleasesNothing) {
    ASSERT_EQ(zpsdk_dsp_feature_audio_begin(module->user, "QUOR-Q-3s-MQ", 11025, 16, 1, &stream),
              ZPSDK_SUCCESS);
    reaction = zpsdk_host_force_shutdown;
    EXPECT_NE(zpsdk_dsp_feature_audio_write(stream, nullptr, 512, nullptr), ZPSDK_SUCCESS);
    EXPECT_EQ(answers, std::vector{kInUse});

    const std::vector<unsigned char> pcm(512);
    EXPECT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data(), pcm.size(), nullptr),
              ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
    zpsdk_manager_log_callback = nullptr;
    EXPECT_EQ(zpsdk_host_force_shutdown(), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_host_start_count(), 0U);
    module.reset();
}

// A callback that releases the stream whose call logged.
TEST_F(CallingBack, AStreamReleasedFromInsideItsOwnCallGoesWhenTheCallReturns) {
    ASSERT_EQ(zpsdk_dsp_feature_audio_begin(module->user, "QUOR-Q-3s-MQ", 11025, 16, 1, &stream),
              ZPSDK_SUCCESS);
    reaction = [this] { return zpsdk_dsp_feature_release(stream); };
    EXPECT_NE(zpsdk_dsp_feature_audio_write(stream, nullptr, 512, nullptr), ZPSDK_SUCCESS);
    EXPECT_EQ(answers, std::vector{ZPSDK_SUCCESS});
    EXPECT_EQ(zpsdk_dsp_feature_end_of_write(stream), ZPSDK_DSP_UNKNOWN_HANDLE);
}

// A table session whose block callback, inside its own write_pcm, releases it or forces the host
// down. The session is freed only once the write has returned, or, where the forced shutdown is
// refused, not at all.
struct BlockReaction {
    const zpsdk_dsp_interface* table;
    DspInterfaceHandle* session;
    bool forcing;
    std::vector<zpsdk_result> answers;
};

void reactToBlock(void* userData, DspInterfaceHandle* /*session*/, FingerprintBlock* block) {
    auto& watcher = *static_cast<BlockReaction*>(userData);
    watcher.table->free_block(block);
    if (watcher.answers.empty()) {
        watcher.answers.push_back(watcher.forcing
                                      ? zpsdk_host_force_shutdown()
                                      : watcher.table->release_session(watcher.session));
    }
}

TEST_F(CallingBack, ASessionReleasedOrForcedDownFromItsOwnBlockCallbackOutlivesTheWrite) {
    const test::Bytes pcm = test::pcm16(test::noise(test::Seconds(10), 11025));
    for (const bool forcing : {false, true}) {
        SCOPED_TRACE(forcing ? "forced shutdown" : "release");
        BlockReaction watcher{module->table, nullptr, forcing, {}};
        ASSERT_EQ(module->table->create_pcm_session(ZPSDK_DSP_ID_QUOR_Q_3S_MQ, 11025,
                                                    ZPSDK_DSP_FORMAT_SIGNED_16, 1, 0, reactToBlock,
                                                    &watcher, &watcher.session),
                  ZPSDK_SUCCESS);
        std::uint8_t complete = 0;
        EXPECT_EQ(module->table->write_pcm(watcher.session, pcm.data(), pcm.size(), 0, &complete),
                  ZPSDK_SUCCESS);
        ASSERT_EQ(watcher.answers.size(), 1U) << "no block came during the write";
        EXPECT_EQ(watcher.answers[0], forcing ? kInUse : ZPSDK_SUCCESS);
        EXPECT_EQ(module->table->end_of_write(watcher.session, nullptr),
                  forcing ? ZPSDK_SUCCESS : ZPSDK_HOST_UNKNOWN_HANDLE);
        if (forcing) {
            EXPECT_EQ(module->table->release_session(watcher.session), ZPSDK_SUCCESS);
        }
    }
}

// A C++ callback that throws: the exception stays out of the host's frames, the line is lost, the
// call completes with its own result, and the thread's next line is written.
void throwOnTheFirstLine(std::uint32_t /*line*/, const char* /*source*/, std::uint32_t /*category*/,
                         zpsdk_result /*code*/, const char* /*format*/, ...) {
    answers.push_back(0);
    if (answers.size() == 1) {
        throw std::runtime_error("from the log callback");
    }
}

TEST_F(CallingBack, ACallbackThatThrowsLosesItsLineOnly) {
    zpsdk_manager_log_callback = throwOnTheFirstLine;
    zpsdk_result first = 0;
    EXPECT_NO_THROW(first = beginAtAnOddRate());
    EXPECT_EQ(first, ZPSDK_DSP_INVALID_ARGUMENT);
    const std::size_t linesOfTheFirst = answers.size();
    EXPECT_EQ(beginAtAnOddRate(), ZPSDK_DSP_INVALID_ARGUMENT);
    EXPECT_GT(answers.size(), linesOfTheFirst) << "the thread logs no more";
}

// A block callback that frees its block and throws: the exception stays out of the engine's and the
// host's frames, and the write goes on to its end with every block.
struct ThrowingBlocks {
    const zpsdk_dsp_interface* table;
    int blocks = 0;
};

void freeAndThrow(void* userData, DspInterfaceHandle* /*session*/, FingerprintBlock* block) {
    auto& watcher = *static_cast<ThrowingBlocks*>(userData);
    watcher.table->free_block(block);
    ++watcher.blocks;
    throw std::runtime_error("from the block callback");
}

TEST_F(CallingBack, WhatABlockCallbackThrowsStaysInTheModule) {
    const test::Bytes pcm = test::pcm16(test::noise(test::Seconds(10), 11025));
    ThrowingBlocks watcher{module->table};
    DspInterfaceHandle* session = nullptr;
    ASSERT_EQ(module->table->create_pcm_session(ZPSDK_DSP_ID_QUOR_Q_3S_MQ, 11025,
                                                ZPSDK_DSP_FORMAT_SIGNED_16, 1, 0, freeAndThrow,
                                                &watcher, &session),
              ZPSDK_SUCCESS);
    std::uint8_t complete = 0;
    EXPECT_NO_THROW(EXPECT_EQ(
        module->table->write_pcm(session, pcm.data(), pcm.size(), 0, &complete), ZPSDK_SUCCESS));
    EXPECT_GT(watcher.blocks, 1) << "the write stopped at the first block";
    EXPECT_EQ(module->table->release_session(session), ZPSDK_SUCCESS);
}

// An initialise, a shutdown or a forced shutdown from every line that an initialise or a shutdown
// writes, the first and the last included: none waits for its own thread, and each answers a code
// that its header gives.
TEST_F(CallingBack, LifecycleCallsFromTheLinesOfLifecycleCallsAnswerAtOnce) {
    module.reset();
    std::ranges::fill(zpsdk_manager_log_flags, ZPSDK_LOG_ERROR | ZPSDK_LOG_INFO | ZPSDK_LOG_TRACE);
    const auto initialise = [] { return zpsdk_dsp_initialize(zpsdk_host_manager()); };
    const std::function<zpsdk_result()> reactions[]{initialise, zpsdk_dsp_shutdown,
                                                    zpsdk_host_force_shutdown};
    const std::function<void()> lifecycles[]{
        [&] { initialise(); },                        // the first, with its information line
        [&] { initialise(), initialise(); },          // and one that counts
        [] { zpsdk_dsp_initialize(nullptr); },        // with its error line
        [&] { initialise(), zpsdk_dsp_shutdown(); },  // the last, with its information line
        [] { zpsdk_dsp_shutdown(); },                 // one on a module that is down, an error
    };
    const std::vector<zpsdk_result> documented{ZPSDK_SUCCESS, kInUse, ZPSDK_DSP_START_FAILED,
                                               ZPSDK_DSP_NOT_INITIALIZED};
    onEveryLine = true;
    for (const auto& each : reactions) {
        for (const auto& lifecycle : lifecycles) {
            answers.clear();
            reaction = each;
            lifecycle();
            EXPECT_FALSE(answers.empty());
            for (const zpsdk_result answer : answers) {
                EXPECT_TRUE(std::ranges::count(documented, answer)) << std::hex << answer;
            }
            reaction = [] { return ZPSDK_SUCCESS; };
            while (zpsdk_dsp_shutdown() == ZPSDK_SUCCESS) {
            }
            EXPECT_EQ(zpsdk_host_start_count(), 0U);
        }
    }
}

// The text is made once, even where a retrieve from a line that the first one writes as it makes
// the text (a counter's, not its own trace line) makes it first: both give that one text, and no
// other is left behind.
void reactToACounter(std::uint32_t /*line*/, const char* source, std::uint32_t /*category*/,
                     zpsdk_result /*code*/, const char* /*format*/, ...) {
    if (std::string_view(source) != "[api_trace]" && answers.empty()) {
        answers.push_back(reaction());
    }
}

TEST_F(CallingBack, ARetrieveFromInsideARetrieveGivesTheSameText) {
    ASSERT_EQ(zpsdk_dsp_feature_audio_begin(module->user, "QUOR-Q-3s-MQ", 11025, 16, 1, &stream),
              ZPSDK_SUCCESS);
    const test::Bytes pcm = test::pcm16(test::noise(test::Seconds(10), 11025));
    ASSERT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data(), pcm.size(), nullptr),
              ZPSDK_SUCCESS);
    ASSERT_EQ(zpsdk_dsp_feature_end_of_write(stream), ZPSDK_SUCCESS);
    const char* inner = nullptr;
    reaction = [&] { return zpsdk_dsp_feature_retrieve_data(stream, nullptr, &inner); };
    zpsdk_manager_log_callback = reactToACounter;
    std::ranges::fill(zpsdk_manager_log_flags, ZPSDK_LOG_TRACE);
    const char* outer = nullptr;
    EXPECT_EQ(zpsdk_dsp_feature_retrieve_data(stream, nullptr, &outer), ZPSDK_SUCCESS);
    EXPECT_EQ(answers, std::vector{ZPSDK_SUCCESS});
    EXPECT_NE(outer, nullptr);
    EXPECT_EQ(outer, inner);
    EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
}

// A log line of a forced shutdown that starts the module again: the new start is left alone, its
// table works, and a stream that it opens lasts.
TEST_F(CallingBack, AStartFromTheStopLineOfAForcedShutdownStaysUp) {
    std::ranges::fill(zpsdk_manager_log_flags, ZPSDK_LOG_INFO);
    onEveryLine = true;
    bool started = false;
    reaction = [&] {
        if (!std::exchange(started, true)) {
            EXPECT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
            EXPECT_EQ(zpsdk_dsp_feature_audio_begin(module->user, "TVR5", 44100, 16, 2, &stream),
                      ZPSDK_SUCCESS);
        }
        return ZPSDK_SUCCESS;
    };
    EXPECT_EQ(zpsdk_host_force_shutdown(), ZPSDK_SUCCESS);
    onEveryLine = false;
    ASSERT_TRUE(started);
    std::uint32_t algorithms = 0;
    EXPECT_EQ(module->table->alg_count(&algorithms), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_feature_end_of_write(stream), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
}

}  // namespace
