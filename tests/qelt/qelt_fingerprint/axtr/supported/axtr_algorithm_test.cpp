/*
 * Drives three algorithm records through Session as a caller would: open with an audio format,
 * write PCM, end, then read the result. The returned container is decoded by the reader for its
 * format, and its features are compared with what the signal should give. Most tests go through
 * containerOf, so the bytes from one run can be compared directly with those from another. The
 * later tests cover what must not change the result, such as cutting and sample format, and what
 * happens on a discontinuity or when memory runs out.
 */
#include "qelt/qelt_fingerprint/axtr/supported/axtr_algorithm.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "support/allocations.h"
#include "support/auid_reader.h"
#include "support/documents.h"
#include "support/feature_containers.h"
#include "support/session.h"

namespace zpsdk {
namespace {

using namespace test;
using testing::Each;
using testing::ElementsAre;

// The order matters: the expected document headers further down are matched to these records by
// index.
constexpr std::array kRecords{&kFexAlgorithm, &kChromaAlgorithm, &kFexSignatureAlgorithm};

constexpr std::size_t kEnvelopeBands = 14;
constexpr std::size_t kTempoLags = 354;
// Just over the 8 s window of the tempo histogram and well short of the next hop at 4 s more, so
// one frame comes out.
constexpr Seconds kOneTempoFrame = 8.1s;

// Uses EXPECT because ASSERT cannot return from a function that yields a value. A failed step is
// therefore reported, and data(0) is still asked for.
Bytes containerOf(const AlgorithmInterface& record, const Bytes& pcm,
                  const AudioFormat& audio = kCdMono, std::size_t pieceSize = 16384) {
    Session session(record, audio);
    EXPECT_EQ(session.opened, kOk);
    EXPECT_EQ(session.writeInPieces(pcm, pieceSize), kOk);
    EXPECT_EQ(session.end(), kOk);
    return session.data(0);
}

template <typename Values>
std::ptrdiff_t strongest(const Values& values) {
    // Of equal values the first wins, so an all-zero histogram gives index 0.
    return std::ranges::max_element(values) - values.begin();
}

TEST(FeatureAlgorithms, RefuseWhatTheyCannotTake) {
    for (const AlgorithmInterface* record : kRecords) {
        // Each row spoils one thing in an otherwise accepted format, among them a rate just 1 Hz
        // off.
        for (const AudioFormat& audio : {AudioFormat{0, SampleFormat::signed16, 1},
                                         {44101, SampleFormat::signed16, 1},
                                         {UINT32_MAX, SampleFormat::signed16, 1},
                                         {44100, SampleFormat::aLaw, 1},
                                         {44100, SampleFormat::unknown, 1},
                                         {44100, SampleFormat::signed16, 0},
                                         {44100, SampleFormat::signed16, 3}}) {
            EXPECT_EQ(Session(*record, audio).opened, kUnsupported) << audio.sampleRate;
        }
    }
    for (const std::uint32_t rate : {16000, 24000, 32000, 48000, 96000}) {
        const AudioFormat audio{rate, SampleFormat::signed16, 2};
        EXPECT_EQ(Session(kFexAlgorithm, audio).opened, kOk) << rate;
        EXPECT_EQ(Session(kChromaAlgorithm, audio).opened, kUnsupported) << rate;
    }
}

TEST(FeatureAlgorithms, ReturnTheirOneContainerInADocument) {
    const std::array heads{R"(ALG="FEXModule" VERSION="1.1.0" BUILD="3.0.0")",
                           R"(ALG="Chroma" VERSION="1.0" BUILD="3.0")",
                           R"(ALG="FEXModule" VERSION="2.0.0" BUILD="1.0.0")"};
    const Bytes pcm = pcm16(music(1.5s));
    for (std::size_t i = 0; i < kRecords.size(); ++i) {
        Session session(*kRecords[i], kCdMono);
        ASSERT_EQ(session.write(pcm), kOk);
        ASSERT_EQ(session.end(), kOk);
        // Calls after the end report success but must change nothing. The document still says 1500
        // ms, and its data equal a container made from the signal written once.
        EXPECT_EQ(session.write(pcm), kOk);
        EXPECT_EQ(session.end(), kOk);
        ASSERT_EQ(session.retrieve(), kOk);

        EXPECT_THAT(session.text, testing::HasSubstr(heads[i]));
        EXPECT_THAT(elementTexts(session.text, "DURATION"), ElementsAre("1500"));
        EXPECT_EQ(decodeBase64(elementTexts(session.text, "DATA").at(0)),
                  containerOf(*kRecords[i], pcm));
    }
}

TEST(Fex, DescribesItsFeaturesAndHasNoTempoForAShortStream) {
    const auto features = readFex(containerOf(kFexAlgorithm, pcm16(tone(1200, 3s))));
    ASSERT_EQ(features.size(), 3U);
    EXPECT_EQ(features.at("ase_mp7").parameters, "uf=8000 lf=125 re=-1");
    EXPECT_EQ(features.at("sfm_mp7").parameters, "ln=1 nb=12 uf=8000 lf=125 rs=2");
    EXPECT_EQ(features.at("beat_module").parameters, "upBpm=300 loBpm=30 slow=0");
    EXPECT_EQ(features.at("beat_module").data, Bytes());

    // The audio is made up to 259 blocks of 512 samples, which begin 101 slices of 1323.
    const Bytes& envelope = features.at("ase_mp7").data;
    // 259 blocks are 132608 samples, and 132608 / 1323 = 100.2, so the last slice is begun but not
    // filled, and still counts.
    ASSERT_EQ(envelope.size(), 101 * kEnvelopeBands);
    EXPECT_EQ(features.at("sfm_mp7").data.size(), 101 * 12U);
    EXPECT_EQ(strongest(std::span(envelope).first(kEnvelopeBands)), 7);  // 1000 to 1414 Hz
}

TEST(Fex, FindsTheBeatAtAnyRate) {
    for (const std::uint32_t rate : {44100, 48000}) {
        const Bytes pcm = pcm16(clicks(100, kOneTempoFrame, rate));
        const auto features =
            readFex(containerOf(kFexAlgorithm, pcm, {rate, SampleFormat::signed16, 1}));
        const Bytes& histogram = features.at("beat_module").data;
        ASSERT_EQ(histogram.size(), kTempoLags);
        // Lags are in blocks of 256 samples at 44100 Hz whatever the input rate. A beat at 100 bpm
        // lasts 0.6 s, or 103.4 blocks, so a winning lag of 207 makes 2.003 beats.
        const double beats = static_cast<double>(strongest(histogram)) * 256 / 44100 / 0.6;
        // Any whole number of beats will do, since multiples of the beat may win. The lower limit
        // of 1 is what rejects lag 0, which would otherwise round to itself.
        EXPECT_NEAR(beats, std::max(1.0, std::round(beats)), 0.02) << rate;
    }
}

TEST(Chroma, APureToneWinsItsPitchClass) {
    // The pitch classes count semitones from C, so C, E and A are 0, 4 and 9.
    for (const auto& [hertz, bin] : {std::pair{261.63, 0}, {329.63, 4}, {440.0, 9}}) {
        const Chromagram chroma = readChr(containerOf(kChromaAlgorithm, pcm16(tone(hertz, 2s))));
        // An eighth of 44100 is 5512.5, which the container holds as a whole number.
        EXPECT_EQ(chroma.sampleRate, 5512);
        EXPECT_EQ(chroma.hop, 1024U);
        // The fourth frame, so that the start of the tone plays no part.
        const std::vector<int>& frame = chroma.frames.at(3);
        EXPECT_EQ(strongest(frame), bin) << hertz << " Hz";
        // A frame is scaled to add up to 32767. The tolerance of 12 allows each of the 12 bins to
        // be off by one through rounding.
        EXPECT_NEAR(std::accumulate(frame.begin(), frame.end(), 0), 32767, 12);
    }
}

TEST(FexSignature, AddsCoherenceForStereo) {
    const auto namesFor = [](const AudioFormat& audio) {
        // 4000 zero bytes are a fraction of a second in either format, so the features have to be
        // listed even when there is hardly any audio.
        const Auid signature = readAuid(containerOf(kFexSignatureAlgorithm, Bytes(4000), audio));
        std::vector<std::string> names;
        for (const AuidFeature& feature : signature.features) {
            names.push_back(feature.name);
        }
        return names;
    };
    std::vector<std::string> names{"chromagram_center", "mfcc_center", "spectra_envelope_center",
                                   "spectra_flatness_center", "tempo_histogram_mono"};
    EXPECT_EQ(namesFor(kCdMono), names);
    names.insert(names.begin(), "bark_icc_front_left-front_right");
    EXPECT_EQ(namesFor(kCdStereo), names);
}

TEST(FeatureAlgorithms, DigitalSilenceIsEmptyAndFlat) {
    const Bytes pcm = pcm16(silence(kOneTempoFrame));
    const auto features = readFex(containerOf(kFexAlgorithm, pcm));
    // 8.1 s fills up to 698 blocks of 512 samples, which begin 271 slices of 1323.
    EXPECT_EQ(features.at("ase_mp7").data, Bytes(271 * kEnvelopeBands, 0));
    // A flatness of 1 is stored as 255, so silence appears as full flatness while the other
    // features are zero.
    EXPECT_EQ(features.at("sfm_mp7").data, Bytes(271 * 12, 255));
    EXPECT_EQ(features.at("beat_module").data, Bytes(kTempoLags, 0));
    EXPECT_THAT(readChr(containerOf(kChromaAlgorithm, pcm)).frames, Each(Each(0)));
}

TEST(FeatureAlgorithms, NeitherTheCuttingNorTheSampleFormatChangesTheContainer) {
    // Samples that all three formats hold exactly, with zeros where the floats are not finite.
    Signal signal = interleaved({music(kOneTempoFrame), noise(kOneTempoFrame)});
    for (float& sample : signal) {
        // This leaves whole multiples of 1/128, which is the step of 8-bit samples, and up to
        // 100/128 nothing is clipped.
        sample = std::round(sample * 100) / 128;
    }
    Signal damaged = signal;
    using Limits = std::numeric_limits<float>;
    std::ranges::copy(std::array{Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity()},
                      damaged.begin() + 1000);
    // Sets the same three samples to zero in the clean signal. The containers can match only if
    // NaN and the infinities are read as zeros.
    std::fill_n(signal.begin() + 1000, 3, 0);

    for (const AlgorithmInterface* record : kRecords) {
        const Bytes expected = containerOf(*record, pcm16(signal), kCdStereo, 1 << 30);
        // A frame is 2 bytes here and 8 bytes for the floats below, so pieces of 37 and 4099 bytes
        // end inside a frame. The leftover bytes have to be kept for the next write.
        EXPECT_EQ(containerOf(*record, pcm8(signal), {kCdRate, SampleFormat::unsigned8, 2}, 37),
                  expected);
        EXPECT_EQ(
            containerOf(*record, pcmFloat(damaged), {kCdRate, SampleFormat::float32, 2}, 4099),
            expected);
    }
}

TEST(FeatureAlgorithms, SurviveHugeSamples) {
    // Squaring values this close to the largest float overflows to infinity. No content is
    // expected of the container, just that there is one.
    const Bytes pcm = pcmFloat(noise(kOneTempoFrame, kCdRate, 3e38));
    for (const AlgorithmInterface* record : kRecords) {
        EXPECT_NE(containerOf(*record, pcm, {kCdRate, SampleFormat::float32, 1}), Bytes());
    }
}

TEST(FeatureAlgorithms, GoOnAsANewStreamAfterADiscontinuity) {
    const Bytes before = pcm16(clicks(77, kOneTempoFrame));
    const Bytes after = pcm16(music(kOneTempoFrame));
    for (const AlgorithmInterface* record : kRecords) {
        Session session(*record, kCdMono);
        ASSERT_EQ(session.write(before, 1), kOk);
        // The write reports the jump in time but still takes the audio, so the caller does not
        // send it again. The container must hold nothing of the earlier clicks.
        ASSERT_EQ(session.write(after, 60'000'000), kDiscontinuity);
        ASSERT_EQ(session.end(), kOk);
        EXPECT_EQ(session.data(0), containerOf(*record, after));
    }
}

// The caller here carries on after a failure, which must not earn it a container with a gap.
TEST(FeatureAlgorithms, LackOfMemoryGivesAnErrorOrTheWholeContainer) {
    const SupportLibrary library;
    const Bytes pcm = pcm16(music(0.2s));
    for (const AlgorithmInterface* record : kRecords) {
        const Bytes expected = containerOf(*record, pcm, kCdStereo);
        // Runs the whole session again and again with a different allocation failing. The expected
        // container is made beforehand, outside the failures.
        const std::int64_t failed = failEachAllocation([&](const Allocations& watch) {
            {
                // The inner braces destroy the session before the live bytes are counted. Without
                // them its own memory would look like a leak.
                Session session(*record, kCdStereo);
                const bool opened = session.opened == kOk;
                // The comma drops the result of write, so end is called even after a failed write.
                // It may return kOk only if the container is complete.
                const bool ended = opened && (session.write(pcm), session.end() == kOk);
                if (opened && !ended) {
                    // Ending a second time after a failure must not produce a container either,
                    // which the block count below checks.
                    session.end();
                }
                // Keeps allocations made by the checks themselves out of the failures and the
                // count.
                const Unwatched checks;
                EXPECT_EQ(session.blocks.size(), ended ? 1U : 0U) << watch.failing;
                EXPECT_TRUE(ended ? session.data(0) == expected : watch.hasFailed())
                    << watch.failing;
            }
            EXPECT_EQ(watch.liveBytes, 0) << watch.failing;
        });
        // Shows that allocations did fail, so the checks above were not passed for want of trying.
        EXPECT_GT(failed, 0);
    }
}

}  // namespace
}  // namespace zpsdk
