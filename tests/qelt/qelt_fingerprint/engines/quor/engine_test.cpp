/*
 * Checks the fingerprint engine from reading samples to reporting words and masks. Most tests set
 * up a RecordingEngine, write audio to it and examine the words, masks and silent frames that it
 * collected. Fixed digests guard the exact output, and further tests cover the limits of the
 * configuration, the handling of silence, the reset and the decimated writing. The reading of
 * samples and the choice of weak bits are also tested directly, without an engine.
 */
#include "qelt/qelt_fingerprint/engines/quor/engine.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <bit>

#include "platform/cpu_path.h"
#include "qelt/qelt_fingerprint/engines/quor/band_differences.h"
#include "support/quor_streams.h"

namespace zpsdk::quor {
namespace {

using namespace test;
using testing::Each;

double bitErrorRate(const Words& a, const Words& b) {
    // The words are compared one to one from the start, up to the end of the shorter list. With an
    // empty list the result is 0 / 0, a NaN, which fails the comparisons that use it.
    const std::size_t count = std::min(a.size(), b.size());
    double errors = 0;
    for (std::size_t i = 0; i < count; ++i) {
        errors += std::popcount(a[i] ^ b[i]);
    }
    return errors / (32.0 * static_cast<double>(count));
}

struct KnownAnswer {
    std::uint32_t rate;
    SampleCoding coding;
    std::uint32_t channels;
    BlockMode mode;
    // These are digests of all the words and of all the masks of a run, in the order they were
    // reported.
    std::uint64_t words;
    std::uint64_t masks;
};

// For 1.5 s of integerTune's bytes, from a separate model with a double-precision FFT. Whatever
// changes one of these changes fingerprints that are already stored.
constexpr auto kKnownAnswers = std::to_array<KnownAnswer>({
    {8000, SampleCoding::aLaw, 1, BlockMode::ms3000, 0x17dad28aa8157327, 0x53c65a7e875cf4e2},
    {8000, SampleCoding::muLaw, 2, BlockMode::ms3000, 0xccb7d1fd473a5b49, 0xec349bdd20ef53ea},
    {11025, SampleCoding::unsigned8, 1, BlockMode::ms3000, 0x6700053468d691b7, 0x75d9d04543b8b62b},
    {16000, SampleCoding::signed16, 1, BlockMode::ms6000, 0x3dfc01ff3c789426, 0xb505fd2ebb4ef978},
    {22050, SampleCoding::aLaw, 2, BlockMode::ms3000, 0x845ddd206016eead, 0xf88d113e0bbb5b4f},
    {24000, SampleCoding::muLaw, 1, BlockMode::ms3000, 0xfc0437198e9977b9, 0xb4c4ba93f77e8d8a},
    {32000, SampleCoding::unsigned8, 2, BlockMode::ms3000, 0xaf58665f3b10d6e7, 0xad57ff01c282d4ba},
    {44100, SampleCoding::signed16, 2, BlockMode::ms3000, 0xaf8f3ab8ec48d08d, 0xeb919a1c62a9490f},
    {44100, SampleCoding::signed16, 1, BlockMode::ms6000, 0xc4a5946dacd9aeff, 0xcd03a8be51dfd639},
    {48000, SampleCoding::signed16, 2, BlockMode::ms3000, 0x4364673e73648ba5, 0x7ff8895a41ee017d},
});

TEST(QuorEngine, GivesTheKnownAnswersOnEveryCpuPathForAnyCuttingAndAddress) {
    for (const KnownAnswer& known : kKnownAnswers) {
        const std::size_t frame = bytesPerFrame(known.coding, known.channels);
        // integerTune counts values of two bytes, so the number of bytes is halved: 1.5 s at 8000
        // Hz with one byte per frame are 12000 bytes, or 6000 values.
        Bytes shifted = integerTune(known.rate * 3 / 2 * frame / 2);
        // The extra byte in front moves the audio to an odd address, so the engine can't rely on
        // aligned 16-bit samples.
        shifted.insert(shifted.begin(), 0);
        const ByteSpan audio = ByteSpan(shifted).subspan(1);

        for (const platform::CpuPath path : platform::availableCpuPaths()) {
            const platform::ForcedCpuPath forced(path);
            // Pieces of a single frame, of 37 frames and of the whole audio must give the same
            // digests, so whatever an incomplete step needs has to be kept between calls. The last
            // piece may be shorter than the others.
            for (const std::size_t piece : {frame, 37 * frame, audio.size()}) {
                SCOPED_TRACE(testing::Message() << known.rate << " Hz in pieces of " << piece
                                                << " on " << cpuPathName(path));
                RecordingEngine run({.block_mode = known.mode,
                                     .quality = 8,
                                     .sample_rate = known.rate,
                                     .sample_format = known.coding,
                                     .channels = known.channels});
                for (std::size_t at = 0; at < audio.size(); at += piece) {
                    quor_engine_write(*run.engine,
                                      audio.subspan(at, std::min(piece, audio.size() - at)));
                }
                EXPECT_EQ(digest(run.words), known.words);
                EXPECT_EQ(digest(run.masks), known.masks);
            }
        }
    }
}

TEST(QuorEngine, ReadsEachCodingAndRoundsTheMixDown) {
    struct Case {
        SampleCoding coding;
        std::uint32_t channels;
        Bytes frame;
        int sample;
    };
    // Mixing down halves the sum and rounds down: -1 and 0 give -1, not 0. The bytes 255 and 0
    // stand for 32512 and -32768, whose mean is -128. Two samples of 32767 give 32767, so the sum
    // needs more than 16 bits.
    for (const Case& c : std::initializer_list<Case>{
             {SampleCoding::unsigned8, 1, {0}, -32768},
             {SampleCoding::unsigned8, 2, {255, 0}, -128},
             {SampleCoding::signed16, 2, {0xff, 0xff, 0, 0}, -1},
             {SampleCoding::signed16, 2, {0xff, 0x7f, 0xff, 0x7f}, 32767},
             {SampleCoding::aLaw, 1, {0x00}, 5504},
             {SampleCoding::aLaw, 1, {0x80}, -5504},
             {SampleCoding::muLaw, 1, {0x00}, -32124},
             {SampleCoding::muLaw, 2, {0x80, 0xff}, 16062},
         }) {
        std::array<std::int16_t, 1> mono{};
        readMono(c.frame, c.coding, c.channels, mono);
        EXPECT_EQ(mono[0], c.sample);
    }
}

TEST(QuorEngine, RefusesEachValueOutOfRange) {
    using Change = void (*)(QuorEngineConfig&);
    // The unchanged configuration is accepted, so each refusal in the loop comes from the one
    // value that its change sets.
    EXPECT_NE(RecordingEngine(kTelephoneEngine).engine, nullptr);
    EXPECT_EQ(quor_engine_create(kTelephoneEngine), nullptr) << "it has no callback";
    for (const Change change : std::initializer_list<Change>{
             [](auto& c) { c.sample_rate = 12000; },
             [](auto& c) { c.channels = 0; },
             [](auto& c) { c.channels = 3; },
             [](auto& c) { c.sample_format = SampleCoding{0}; },
             [](auto& c) { c.sample_format = SampleCoding{5}; },
             [](auto& c) { c.block_mode = BlockMode{4}; },
             [](auto& c) { c.quality = 33; },
             [](auto& c) { c.silence_fill = SilenceFill{4}; },
             [](auto& c) { c.variant = Variant{1}; },
             [](auto& c) { c.silence_option = SilenceOption{2}; },
         }) {
        QuorEngineConfig config = kTelephoneEngine;
        change(config);
        EXPECT_EQ(RecordingEngine(config).engine, nullptr);
    }
}

TEST(QuorEngine, ReportsFirstAfterAFrameAndAHop) {
    QuorEngineConfig config = kTelephoneEngine;
    config.sample_rate = 44100;
    config.variant = Variant::withoutMask;
    // Here 16,888 samples are one short of the first report, and the single sample written next
    // completes it. This also pins how many samples the stages before the frame hold back.
    RecordingEngine run(config, integerTune(16'888));
    EXPECT_EQ(quor_engine_frame_count(*run.engine), 0);
    quor_engine_write(*run.engine, integerTune(1));
    EXPECT_EQ(quor_engine_frame_count(*run.engine), 1);
    EXPECT_EQ(run.words.size(), 1);
    EXPECT_TRUE(run.masks.empty());
}

TEST(QuorEngine, FillsSilenceAsConfigured) {
    // The first frame takes a noise word too, but is not reported.
    NoiseGenerator generator(kNoiseSetA);
    generator.quor_engine_next_random();
    Words noiseWords(54);
    std::ranges::generate(noiseWords, [&] { return generator.quor_engine_next_random(); });

    // All differences are 0, so the first bits are the weak ones.
    for (const auto& [fill, words, mask] : {
             // Band 0 is the highest bit of a mask, so 0xff000000 marks bands 0 to 7. The two
             // fills with an empty mask mark no band as weak.
             std::tuple{SilenceFill::noise, noiseWords, 0xff000000},
             {SilenceFill::noiseAndEmptyMask, noiseWords, 0},
             {SilenceFill::zeroAndEmptyMask, Words(54, 0), 0},
             {SilenceFill::pattern, Words(54, 0x55555555), 0xff000000},
         }) {
        QuorEngineConfig config = kTelephoneEngine;
        config.silence_fill = fill;
        const RecordingEngine run(config, pcm16(silence(1s, 8000)));
        EXPECT_EQ(run.words, words);
        EXPECT_EQ(run.masks, Words(54, mask));
        EXPECT_EQ(run.silentFrames, 54);
    }
}

TEST(QuorEngine, TheSilenceThresholdsLieSixDecibelsApart) {
    const auto isSilent = [](double amplitude, SilenceOption option) {
        QuorEngineConfig config = kTelephoneEngine;
        config.silence_option = option;
        return RecordingEngine(config, pcm16(tone(1000, 0.5s, 8000, amplitude / 32768)))
                   .silentFrames > 0;
    };
    // A tone of amplitude a counts as 1.5 a^2, so the thresholds lie at 13 and 26. Resampling takes
    // a few percent off it.
    EXPECT_TRUE(isSilent(12, SilenceOption::lowThreshold));
    // 15 and 30 lie about 15 percent above the thresholds, more than resampling takes off, and 12
    // and 24 lie below them. Twice the amplitude is six decibels.
    EXPECT_FALSE(isSilent(15, SilenceOption::lowThreshold));
    EXPECT_TRUE(isSilent(24, SilenceOption::highThreshold));
    EXPECT_FALSE(isSilent(30, SilenceOption::highThreshold));
}

TEST(QuorEngine, AResetForgetsAllButTheNoise) {
    const Bytes tune = integerTune(8001);
    RecordingEngine run(kTelephoneEngine, tune);
    // Taking the words out leaves the list empty, so after the reset it holds the second run
    // alone.
    const Words first = std::exchange(run.words, {});
    quor_engine_reset(*run.engine);
    quor_engine_write(*run.engine, tune);
    EXPECT_EQ(run.words, first);

    const Bytes quiet = pcm16(silence(1s, 8000));
    RecordingEngine silent(kTelephoneEngine, quiet);
    const Words firstNoise = std::exchange(silent.words, {});
    // The reset does not rewind the noise, so the same silence gets other words the second time.
    // Code that compares runs over silence can't expect equal words.
    quor_engine_reset(*silent.engine);
    quor_engine_write(*silent.engine, quiet);
    EXPECT_NE(silent.words, firstNoise);
}

TEST(QuorEngine, EverySecondDecimatedWordIsOneOfThePlainStream) {
    const Bytes tune = integerTune(16'000);
    const RecordingEngine plain(kTelephoneEngine, tune);
    for (const std::uint32_t step : {2, 4, 8}) {
        RecordingEngine decimated(kTelephoneEngine);
        quor_engine_write_decimated(*decimated.engine, tune, step);
        // With a step of 4, every second decimated word must equal every fourth plain one. The
        // words in between are not compared with anything.
        EXPECT_EQ(everyNth(decimated.words, 2), everyNth(plain.words, step)) << step;
    }
}

TEST(QuorEngine, TheWeakBitsAreTheSmallestDifferencesAndTiesGoToTheEarlier) {
    BandDifferences differences{};
    differences.fill(1000);
    // INT32_MIN has no positive counterpart in 32 bits. It must still rank as the largest
    // difference, so band 0 is the last to be marked.
    differences[0] = INT32_MIN;
    differences[4] = 7;
    differences[8] = -7;
    differences[31] = -1;
    // Band 31 with -1 comes first and is bit 0. Then 7 in band 4 goes ahead of -7 in band 8, since
    // equal sizes go by position. The fourth is band 1, the first of the many with 1000, which
    // gives 0x40000000 + 0x08000000 + 0x00800000 + 1 = 0x48800001.
    for (const auto& [count, mask] : {std::pair{0U, 0U},
                                      {1, 0x00000001},
                                      {2, 0x08000001},
                                      {4, 0x48800001},
                                      {31, 0x7fffffff},
                                      {32, 0xffffffff}}) {
        EXPECT_EQ(quor_engine_select_bands(differences, count), mask) << count;
    }
}

TEST(QuorEngine, ATuneKeepsItsBitsAtAnotherRateAndLevelAndSharesHalfWithAnother) {
    const auto wordsOf = [](std::uint32_t rate, std::uint32_t seed, float gain) {
        Signal signal = music(3s, rate, seed);
        std::ranges::for_each(signal, [gain](float& sample) { sample *= gain; });
        QuorEngineConfig config = kTelephoneEngine;
        config.sample_rate = rate;
        return RecordingEngine(config, pcm16(signal)).words;
    };
    const Words original = wordsOf(44100, 1, 1);
    // A lower level may change fewer than 1 bit in 100 and another sample rate fewer than 15. Two
    // different tunes agree in about half of their bits, as chance would have it.
    EXPECT_LT(bitErrorRate(original, wordsOf(44100, 1, 0.3F)), 0.01);
    EXPECT_LT(bitErrorRate(original, wordsOf(16000, 1, 1)), 0.15);
    EXPECT_NEAR(bitErrorRate(original, wordsOf(44100, 2, 1)), 0.5, 0.1);
}

// Under the sanitizers this finds any stage that overflows.
TEST(QuorEngine, TakesFullScaleSquareWavesAndSuddenSilenceAtEveryRate) {
    for (const std::uint32_t rate : {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000}) {
        Signal signal;
        for (const double hertz : {1, 1900, 2756, 3999}) {
            // An amplitude of 1000 times full scale is cut off by the conversion to 16 bits, which
            // turns the sine into a square wave. The signal lasts 3.2 s in all, with a sudden
            // silence after each tone.
            signal = joined({signal, tone(hertz, 0.4s, rate, 1000), silence(0.4s, rate)});
        }
        QuorEngineConfig config = kTelephoneEngine;
        config.sample_rate = rate;
        const RecordingEngine run(config, pcm16(signal));
        // The number of words must be the same at each rate, as it depends on the duration and not
        // on the number of samples. Each mask has 8 weak bits, in the silent frames too.
        EXPECT_EQ(run.words.size(), 243);
        EXPECT_THAT(run.masks, Each(testing::ResultOf(std::popcount<std::uint32_t>, 8)));
    }
}

}  // namespace
}  // namespace zpsdk::quor
