/*
 * Tests the engine through its C calls and its methods: refused arguments, the number of records,
 * equal output for equal streams, odd floats, memory use and recovery after a failed allocation.
 * PCM goes in by writes of any size, the end of writing pads what is left, and records of 320
 * bytes come out. Most tests compare the bytes of two whole runs, so a single differing bit fails
 * them.
 */
#include <gmock/gmock.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "platform/on_every_path.h"
#include "streams.h"
#include "support/allocations.h"

namespace zpsdk::tvr5 {
namespace {

using namespace test;

constexpr Tvr5Settings kFloatStereo{2, 11025, 16, SampleType::float32};

TEST(Tvr5Engine, RefusesWhatItCannotWorkWith) {
    TVR5Module* made = nullptr;
    // Each row breaks one thing only: the rate twice, the bits per sample twice, and the channel
    // count. The pointer must stay null after each.
    for (const Tvr5Settings settings : {Tvr5Settings{1, 8000, 16},
                                        {1, 44101, 16},
                                        {1, 44100, 8},
                                        {1, 44100, 32},
                                        {0, 44100, 16}}) {
        EXPECT_EQ(tvr5_create(&made, &settings), Status::invalidArgument);
        EXPECT_EQ(made, nullptr);
    }
    std::uint8_t byte = 0;
    EXPECT_THAT((std::array{tvr5_create(nullptr, &kMono), tvr5_create(&made, nullptr),
                            tvr5_destroy(nullptr), tvr5_write(nullptr, &byte, 1),
                            tvr5_end_of_write(nullptr), tvr5_reset(nullptr),
                            tvr5_get_data(nullptr, &byte, 1)}),
                testing::Each(Status::invalidArgument));

    // An unknown sample type passes creation and is reported only by writing and by the end of
    // writing.
    const Engine engine = open({1, 44100, 16, SampleType{3}});
    EXPECT_EQ(tvr5_write(engine.get(), &byte, 1), Status::unsupportedSampleType);
    EXPECT_EQ(tvr5_end_of_write(engine.get()), Status::unsupportedSampleType);
}

TEST(Tvr5Engine, HasItsFirstRecordAfter384Hops) {
    const Engine engine = open(kMono);
    // One byte short of 384 x 128 = 49,152 samples, and it ends in the middle of a sample.
    Bytes bytes(2 * 49'151 + 1);
    engine->write(bytes);
    EXPECT_EQ(tvr5_get_data_size(engine.get()), 0);
    EXPECT_EQ(tvr5_get_data(engine.get(), bytes.data(), 0), Status::invalidArgument);
    // The first byte completes the sample left open, so the engine has to keep half samples
    // between writes.
    engine->write(Bytes(2));
    EXPECT_EQ(tvr5_get_data_size(engine.get()), 320);
    // Asking for more than there is fails as a whole instead of giving the 320 bytes at hand.
    EXPECT_EQ(tvr5_get_data(engine.get(), bytes.data(), 321), Status::invalidArgument);
    EXPECT_EQ(tvr5_get_data(engine.get(), nullptr, 320), Status::invalidArgument);
}

TEST(Tvr5Engine, PadsByTheCountOfAllChannelsSamples) {
    struct Case {
        std::uint32_t channels;
        std::uint32_t rate;
        std::size_t samples;
        std::size_t records;
    };
    // The samples are those of all channels together. Ending the stream pads it, so 16,385 samples
    // already give a record that would otherwise take 49,152. At the limits one frame more changes
    // the count: mono goes from 1 record to 3 at 32,769, stereo at 44100 Hz from 1 to 2 at
    // 262,146.
    for (const Case stream : {Case{1, 11025, 0, 0},
                              {1, 11025, 16'384, 0},
                              {1, 11025, 16'385, 1},
                              {1, 11025, 32'768, 1},
                              {1, 11025, 32'769, 3},
                              {2, 44100, 262'144, 1},
                              {2, 44100, 262'146, 2},
                              {1, 96000, 300'000, 2}}) {
        EXPECT_EQ(run(Bytes(2 * stream.samples), {stream.channels, stream.rate, 16}).size(),
                  320 * stream.records)
            << stream.samples;
    }
}

TEST(Tvr5Engine, GivesTheSameBytesHoweverTheStreamIsCut) {
    for (const Tvr5Settings settings :
         {Tvr5Settings{1, 96000, 16}, {2, 44100, 16}, {3, 16000, 16}}) {
        Bytes pcm = pcm16(music(4s * settings.channels, settings.sampleRate));
        // Drops one sample, so that the streams of two and three channels end in the middle of a
        // frame.
        pcm.resize(pcm.size() - 2);
        const Bytes whole = run(pcm, settings, pcm.size());
        // Without this, runs that all gave nothing would pass as equal.
        EXPECT_FALSE(whole.empty());
        // 2050 bytes are 1025 samples, a multiple of neither 2 nor 3, so both sizes also cut
        // between the channels of a frame.
        for (const std::size_t pieceSize : {2, 2050}) {
            EXPECT_EQ(run(pcm, settings, pieceSize), whole) << settings.sampleRate;
        }
    }
}

TEST(Tvr5Engine, MixesTheChannelsToTheirMean) {
    // At a multiple of 16,384 frames the padding is the same for any number of channels.
    Signal tune = music(6s, 11025);
    tune.resize(4 * 16'384);
    Signal inverse = tune;
    for (float& sample : inverse) {
        sample = -sample;
    }
    // Three equal channels must match one exactly, which a sum would not.
    EXPECT_EQ(run(pcm16(interleaved({tune, tune, tune})), {3, 11025, 16}), run(pcm16(tune)));
    EXPECT_EQ(run(pcm16(interleaved({tune, tune})), {2, 11025, 16}), run(pcm16(tune)));
    // A tune and its inverse cancel out, so the result is that of silence.
    EXPECT_EQ(run(pcm16(interleaved({tune, inverse})), {2, 11025, 16}),
              run(Bytes(2 * tune.size())));
}

TEST(Tvr5Engine, DependsOnNeitherTheCpuPathNorTheHostsRounding) {
    const Bytes pcm = pcm16(music(8s, 11025));
    std::fesetround(FE_UPWARD);
    const Bytes roundedUp = run(pcm);
    // The mode holds for the whole thread, so it is put back before the other runs and the tests
    // that follow.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(onEveryPath([&] { return run(pcm); }), roundedUp);
}

TEST(Tvr5Engine, GivesFiniteValuesForAnyFloats) {
    using Limits = std::numeric_limits<float>;
    Signal signal = noise(60s, 11025, 1000);
    // The step is odd, so the places fall on the two channels in turn; NaN later goes to the even
    // ones and infinity to the odd ones.
    for (std::size_t i = 0; i < signal.size(); i += 1001) {
        signal[i] = 0;
    }
    const Bytes undisturbed = run(pcmFloat(signal), kFloatStereo);
    for (std::size_t i = 0; i < signal.size(); i += 1001) {
        signal[i] = i % 2 == 0 ? Limits::quiet_NaN() : Limits::infinity();
    }
    // Equal bytes mean that NaN and infinity are taken as 0, the value that stood there in the
    // first run.
    EXPECT_EQ(run(pcmFloat(signal), kFloatStereo), undisturbed);

    // Long runs of the smallest and the largest floats test underflow and overflow; here the
    // values need only be finite.
    std::fill_n(&signal[20'000], 5000, Limits::denorm_min());
    std::fill_n(&signal[90'000], 5000, Limits::max());
    for (const Features& values : decode(run(pcmFloat(signal), kFloatStereo))) {
        EXPECT_TRUE(std::ranges::all_of(values, [](float value) { return std::isfinite(value); }));
    }
}

TEST(Tvr5Engine, NeedsLittleMemoryBesidesItsRecords) {
    const Bytes pcm = pcm16(noise(60s, 11025));
    // Starts after the input is made, so that only the engine's own memory counts.
    const Allocations watch;
    const Engine engine = open(kMono);
    engine->write(pcm);
    // Records pile up until they are read, so their size is taken off; the rest must not grow with
    // the 60 s of input.
    EXPECT_LT(watch.peakBytes - static_cast<std::int64_t>(engine->getOutputSize()), 300 * 1024);
}

TEST(Tvr5Engine, FailsFromALostRecordUntilItIsReset) {
    const Bytes pcm = pcm16(music(6s, 11025));
    const Engine engine = open(kMono);
    {
        const Allocations watch(1);
        EXPECT_EQ(engine->write(pcm), Status::outOfMemory);
    }
    // Memory is available again, but a record is missing from the output, so the error stays.
    EXPECT_EQ(engine->endOfWrite(), Status::outOfMemory);
    {
        const Allocations watch(1);
        EXPECT_EQ(engine->reset(), Status::outOfMemory);
    }
    // A reset that fails leaves the engine without a state to write to and without the earlier
    // records, but it can still be reset again.
    EXPECT_EQ(engine->write(pcm), Status::noAnalysisState);
    EXPECT_EQ(engine->getOutputSize(), 0);

    EXPECT_EQ(engine->reset(), Status::ok);
    engine->write(pcm);
    engine->endOfWrite();
    // After a reset that succeeds, the output equals that of a fresh engine, with no trace of the
    // failed writes.
    EXPECT_EQ(outputOf(engine), run(pcm));
}

}  // namespace
}  // namespace zpsdk::tvr5
