// What the front ends do that no algorithm's output shows.
#include <gmock/gmock.h>

#include "qelt/qelt_fingerprint/engines/quor/audio_window.h"
#include "qelt/qelt_fingerprint/engines/quor/generator.h"
#include "qelt/qelt_fingerprint/engines/quor/micro.h"
#include "qelt/qelt_fingerprint/engines/quor/query.h"
#include "support/allocations.h"
#include "support/quor_streams.h"

namespace zpsdk::quor {
namespace {

using namespace test;

TEST(QuorQuery, FillsBlocksOfItsModesLengthInLittleMemoryAndWithoutAllocating) {
    const Bytes tune = integerTune(56'000);
    for (const auto& [mode, entries] : {std::pair{BlockMode::ms750, 64U},
                                        {BlockMode::ms1500, 128},
                                        {BlockMode::ms3000, 256},
                                        {BlockMode::ms6000, 256}}) {
        std::uint32_t lastCount = 0;
        // The watch starts before the query is created, so the peak checked below covers creating,
        // writing and resetting together.
        const Allocations watch;
        const QueryPtr query = quor_query_create({
            .block_mode = mode,
            .sample_rate = 8000,
            .sample_format = SampleCoding::signed16,
            .channels = 1,
            .block_callback =
                [](const QuorQueryBlock& block, void* count) {
                    *static_cast<std::uint32_t*>(count) = block.count;
                },
            .user_data = &lastCount,
        });
        const std::int64_t requestsOfCreate = watch.requests;
        // From here on the count of requests must stand still: whatever writing, delivering blocks
        // and resetting need has to be allocated during creation.
        quor_query_write(*query, tune);
        quor_query_reset(*query);
        EXPECT_EQ(watch.requests, requestsOfCreate);
        EXPECT_LT(watch.peakBytes, 200 * 1024);
        // Only the callback stores the count, which starts at 0, so this also fails if no block
        // was ever delivered.
        EXPECT_EQ(lastCount, entries);
    }
}

TEST(QuorAudioWindow, LatchesOnceAudibleFramesLeadByThirtyEightPercent) {
    struct Case {
        std::vector<int> runs;  // audible and silent frames in turn
        std::uint32_t latchesAt;
    };
    // 38 percent of 512 is 194.56, so a lead of 195 latches. With the first frame left out, that
    // takes 196 audible ones. In the third row, 101 audible and 30 silent frames leave a lead of
    // 70, and 125 more reach 195 at frame 256. In the last, the lead is 0 at frame 513; 100 frames
    // replace audible ones that leave the window, and 195 more end at 808.
    for (const Case& c : std::initializer_list<Case>{
             {{195}, 0},  // the first frame doesn't count
             {{196, 2000}, 196},
             {{101, 30, 500}, 256},
             {{0, 1000, 500}, 1195},  // silence runs up no debt
             {{101, 412, 500}, 808},  // the first hundred only replace their like
         }) {
        AudioWindow window(512);
        std::uint32_t frame = 0;
        std::uint32_t latchedAt = 0;
        for (std::size_t run = 0; run < c.runs.size(); ++run) {
            for (int i = 0; i < c.runs[run]; ++i) {
                window.quor_audio_window_update(++frame, run % 2 == 1);
                // Keeps the first frame that reports audio. Frames count from 1, which leaves 0
                // free to mean never.
                latchedAt = latchedAt == 0 && window.detectedAudio() ? frame : latchedAt;
            }
        }
        EXPECT_EQ(latchedAt, c.latchesAt);
        // The latch has to hold to the end: the 2000 silent frames of the second row would fill
        // the window several times over.
        EXPECT_EQ(window.detectedAudio(), c.latchesAt != 0);
    }
}

TEST(QuorGenerator, JudgesTheStreamAnewAtEachFinish) {
    const GeneratorPtr generator = quor_gen_create(
        {.sample_rate = 8000, .sample_format = SampleCoding::signed16, .channels = 1});
    // The rounds share one generator with no reset between them. That is why the last signal,
    // though pure silence, gives mostlySilent and about 82 percent instead of neverDetected and
    // 100: the noise before it still counts.
    for (const auto& [signal, state, percent] : {
             std::tuple{silence(1s, 8000), AudioState::neverDetected, 100.0},
             {noise(3s, 8000), AudioState::audible, 14},
             {silence(16s, 8000), AudioState::mostlySilent, 82},
         }) {
        ASSERT_TRUE(quor_gen_write(*generator, pcm16(signal)));
        quor_gen_finish(*generator);
        EXPECT_EQ(quor_gen_get_audio_states(*generator).a, state);
        EXPECT_EQ(quor_gen_get_audio_states(*generator).b, state);
        EXPECT_NEAR(quor_gen_get_silence_ratios(*generator).a, percent, 4);
        EXPECT_EQ(readTwoListRecord(quor_gen_get_output(*generator)).first.size(),
                  quor_gen_get_header(*generator).firstCount);
    }
}

TEST(QuorMicro, TakesOnlyItsOwnShiftsAndReducesSilenceToOnesThenZeros) {
    QuorMicroConfig config{
        .sample_rate = 8000, .sample_format = SampleCoding::signed16, .channels = 1};
    for (const std::uint32_t shift : {0, 1, 2, 3, 4}) {
        config.subsample_shift = shift;
        EXPECT_EQ(quor_nano_create(config) != nullptr, shift == 2 || shift == 3);
        EXPECT_EQ(quor_micro_create(config) != nullptr, shift == 1 || shift == 2);
    }

    config.subsample_shift = 2;
    const MicroPtr micro = quor_micro_create(config);
    ASSERT_TRUE(quor_micro_write(*micro, pcm16(silence(0.5s, 8000))));
    quor_micro_finish(*micro);
    // A second finish must add nothing to the result.
    quor_micro_finish(*micro);
    EXPECT_THAT(quor_micro_get_result(*micro).values, testing::ElementsAre(0xff, 0xff, 0, 0, 0, 0));

    // Shift 2 was accepted just above, so this refusal is due to the noise fill alone.
    config.silence_fill = SilenceFill::noise;
    EXPECT_EQ(quor_micro_create(config), nullptr);
}

}  // namespace
}  // namespace zpsdk::quor
