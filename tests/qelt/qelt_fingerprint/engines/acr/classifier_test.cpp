/*
 * Runs the whole classifier through its C-style calls on synthetic sound and checks the classes,
 * ratios and transitions that it reports. Most tests build a signal, pass it through classify or
 * feed, and look at the collected results; transitions then picks out the channel or content
 * changes, and between matches their times with some tolerance. Where two runs must agree, the
 * results are compared byte by byte, so even a difference in the last bit of a float fails.
 */
#include "qelt/qelt_fingerprint/engines/acr/classifier.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/cpu_path.h"
#include "qelt/qelt_fingerprint/engines/acr/framing.h"
#include "support/signals.h"

namespace zpsdk::acr {
namespace {

using namespace test;
using testing::DoubleNear;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using Results = std::vector<AcrResult>;

// The last setting is the number of bytes per second, derived here from the other three so that
// they always agree: 8000 Hz with two channels of 16 bits gives 32000. Both kinds of change
// detection are switched on. The returned pointer owns the classifier.
ClassifierPtr makeClassifier(std::uint32_t rate, SampleCode code = SampleCode::float32,
                             std::uint32_t channels = 1) {
    const AcrSettings settings{channels, rate, code, rate * channels * bytesPerSample(code)};
    AcrStatus status{};
    ClassifierPtr classifier(acr_create(&settings, &status));
    acr_enable_channel_change(classifier.get(), true);
    acr_enable_content_change(classifier.get(), true);
    return classifier;
}

// The result of each call that completed a frame.
Results feed(const ClassifierPtr& classifier, ByteSpan data, std::size_t chunkSize) {
    // A rest shorter than chunkSize is dropped. A call that completes several frames still adds a
    // single result, so large chunks give fewer results than there are frames.
    Results results;
    for (AcrResult result; data.size() >= chunkSize; data = data.subspan(chunkSize)) {
        if (acr_process(classifier.get(), &result, data.first(chunkSize)) == AcrStatus::ok) {
            results.push_back(result);
        }
    }
    return results;
}

Results classify(const Signal& signal, std::uint32_t rate = kCdRate) {
    const ClassifierPtr classifier = makeClassifier(rate);
    return feed(classifier, pcmFloat(signal), acr_get_hop_size(classifier.get()) * sizeof(float));
}

bool sameBytes(std::span<const AcrResult> a, std::span<const AcrResult> b) {
    // Two empty lists do not count as equal, or a classifier that never reports anything would
    // pass.
    return !a.empty() && std::ranges::equal(bytesOf(a), bytesOf(b));
}

// The transitions that end after the detectors have settled.
std::vector<TransitionTimes> transitions(const Results& results, TransitionTimes AcrResult::*kind,
                                         double afterSeconds = 3) {
    std::vector<TransitionTimes> found;
    for (const AcrResult& result : results) {
        // The flag must agree with the end time in each result, also in those that the time filter
        // then leaves out. kNoTime has to lie below afterSeconds, or results without a change
        // would be collected.
        const auto flag =
            kind == &AcrResult::channelChange ? result.channelChanged : result.contentChanged;
        EXPECT_EQ(flag == 1, (result.*kind).end != kNoTime);
        if ((result.*kind).end >= afterSeconds) {
            found.push_back(result.*kind);
        }
    }
    return found;
}

auto between(double start, double end, double reportedAfter = 0.2) {
    constexpr double kBlur = 0.3;  // the level is smoothed over half a second
    // The fields are the start, the end and the time of the report. For example, between(10, 10.3,
    // 2) takes a start from 9.7 to 10.3, an end from 10 to 10.6 and a report from 12 to 12.6.
    return FieldsAre(DoubleNear(start, kBlur), DoubleNear(end, kBlur),
                     DoubleNear(end + reportedAfter, kBlur));
}

// Eight harmonics of a pitch that climbs by `octavesPerSecond` and falls back four times a second.
Signal voice(Seconds length, std::uint32_t rate, double octavesPerSecond) {
    Signal signal = silence(length, rate);
    double phase = 0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double time = std::fmod(static_cast<double>(i) / rate, 0.25);
        // The phase is summed up sample by sample, so the wave has no jump where the pitch falls
        // back. At 3 octaves per second the pitch climbs from 140 Hz to 140 * 2^0.75, about 235
        // Hz; at 0 it stays at 140 Hz.
        phase += 2 * std::numbers::pi * 140 * std::exp2(octavesPerSecond * time) / rate;
        for (int harmonic = 1; harmonic <= 8; ++harmonic) {
            // The amplitudes 0.2 / harmonic add up to less than 0.55, so the sum of the eight
            // stays well within full scale.
            signal[i] += static_cast<float>(0.2 * std::sin(harmonic * phase) / harmonic);
        }
    }
    return signal;
}

TEST(AcrClassifier, TellsTheClassesApartAtEveryRate) {
    for (const RateProfile& profile : kRateProfiles) {
        const std::uint32_t rate = profile.framing.sampleRate;
        const auto classOf = [rate](const Signal& signal) {
            return classify(signal, rate).back().audioClass;
        };
        EXPECT_EQ(classOf(silence(1s, rate)), AudioClass::trueSilence) << rate;
        EXPECT_EQ(classOf(voice(2s, rate, 0)), AudioClass::music) << rate;
        // The silence ahead of the noise gives it a quiet background to rise above.
        EXPECT_EQ(classOf(joined({silence(200ms, rate), noise(2s, rate)})), AudioClass::nonPitched)
            << rate;
    }
}

TEST(AcrClassifier, AGlidingPitchIsSpeech) {
    // The same voice with a steady pitch is music in the test above, so the glide alone makes the
    // difference here.
    for (const std::uint32_t rate : {8000U, kCdRate}) {
        EXPECT_EQ(classify(voice(3s, rate, 3), rate).back().audioClass, AudioClass::speech) << rate;
    }
}

TEST(AcrClassifier, DigitalSilenceIsSilentWithoutBeingQuieterThanUsual) {
    const Results results = classify(joined({silence(4s), voice(1s, kCdRate, 0)}));
    // Result 150 comes about 3.5 s into the stream, still within the four seconds of silence.
    EXPECT_THAT(results[150].ratios, FieldsAre(1, 0, 0, 0));
    EXPECT_EQ(results[150].quietShare, 0);
    // The ratios cover the last 130 frames, about three seconds. The final second of voice fills
    // 43 of them, which leaves 87 / 130, about 0.67. The tolerance allows for one frame more or
    // less.
    EXPECT_NEAR(results.back().ratios.silence, (130 - 43) / 130.0, 0.01);
}

TEST(AcrClassifier, RefusesWhatItCannotTake) {
    AcrStatus status{};
    // Each of these has one unusable value: the rate, the number of channels or the sample code.
    // The byte rates of the first two fit their other values, 12000 * 2 and 8000 * 3 * 2, so they
    // cannot be the cause of the refusal.
    for (const AcrSettings& settings : {AcrSettings{1, 12000, SampleCode::signed16, 24000},
                                        {3, 8000, SampleCode::signed16, 48000},
                                        {1, 8000, SampleCode{3}, 8000}}) {
        EXPECT_EQ(acr_create(&settings, &status), nullptr);
        EXPECT_EQ(status, AcrStatus::refused);
    }
    EXPECT_EQ(acr_create(nullptr, &status), nullptr);
    EXPECT_EQ(status, AcrStatus::nullArgument);

    const ClassifierPtr classifier = makeClassifier(8000, SampleCode::unsigned8);
    AcrResult result;
    // At 8000 Hz with one byte per sample, 8000 bytes are one second, the most that a call takes
    // here. The last call shows that the refused ones leave the classifier usable.
    EXPECT_EQ(acr_process(classifier.get(), &result, Bytes(8001)), AcrStatus::refused);
    EXPECT_EQ(acr_process(classifier.get(), &result, {}), AcrStatus::nullArgument);
    EXPECT_EQ(acr_process(classifier.get(), nullptr, Bytes(1)), AcrStatus::nullArgument);
    EXPECT_EQ(acr_process(classifier.get(), &result, Bytes(8000)), AcrStatus::ok);
}

TEST(AcrClassifier, HasNoClassBeforeItsFirstFrame) {
    // The result starts as music to show that a call without a complete frame still overwrites it.
    // A caller can't rely on keeping the previous class in it.
    AcrResult result{AudioClass::music};
    EXPECT_EQ(acr_process(makeClassifier(8000).get(), &result, Bytes(255 * sizeof(float))),
              AcrStatus::noFrame);
    EXPECT_EQ(result.audioClass, AudioClass::none);
    EXPECT_THAT(result.channelChange, FieldsAre(kNoTime, kNoTime, kNoTime));
}

TEST(AcrClassifier, EveryFormatOfTheSameAudioGivesTheSameResults) {
    constexpr std::uint32_t kRate = 16000;  // which has no filter to remove an offset
    Signal mono = music(2s, kRate);
    for (float& sample : mono) {
        // Scales to a quarter and rounds to steps of 1/128, which 8-bit, 16-bit and float samples
        // all hold exactly: 0.5 becomes 16/128. Without this the codings would round differently
        // and the bytes of the results could not match.
        sample = std::round(sample * 32) / 128;
    }
    const Results expected = classify(mono, kRate);
    // One channel holds the signal mixed with itself and the other is silent, so mixing down must
    // give the mono signal again. The quarter scale leaves room for the doubling.
    const Signal stereo = interleaved({mixed({mono, mono}), silence(2s, kRate)});
    for (const auto& [code, encode] : {std::pair{SampleCode::unsigned8, &pcm8},
                                       {SampleCode::signed16, &pcm16},
                                       {SampleCode::float32, &pcmFloat}}) {
        const std::size_t hop = 256 * bytesPerSample(code);
        EXPECT_TRUE(sameBytes(feed(makeClassifier(kRate, code), encode(mono), hop), expected));
        EXPECT_TRUE(
            sameBytes(feed(makeClassifier(kRate, code, 2), encode(stereo), 2 * hop), expected));
    }
}

TEST(AcrClassifier, ResultsDependOnNeitherChunksNorCpuNorRoundingMode) {
    const Signal signal = joined({music(2s), silence(1s), noise(2500ms)});
    const Bytes data = pcmFloat(signal);
    const Results expected = classify(signal);
    for (const platform::CpuPath path : platform::availableCpuPaths()) {
        const platform::ForcedCpuPath forced(path);
        // The classifier is both created and fed while rounding upward. The mode is set back
        // before the check, so that neither the comparison nor the next round runs under it.
        std::fesetround(FE_UPWARD);
        const Results results = feed(makeClassifier(kCdRate), data, 128 * sizeof(float));
        std::fesetround(FE_TONEAREST);
        EXPECT_TRUE(sameBytes(results, expected)) << platform::cpuPathName(path);
    }

    // Each call brings 40 hops and reports the last of its frames, so the first result equals
    // number 39 of the run by single hops. A change inside a call is not lost but reported at its
    // end: the fourth call ends at 4 * 40960 / 44100, about 3.7 s, hence the 0.7 after the gap.
    const Results fewer = feed(makeClassifier(kCdRate), data, 40 * 1024 * sizeof(float));
    EXPECT_TRUE(sameBytes({&fewer[0], 1}, {&expected[39], 1}));
    EXPECT_THAT(transitions(fewer, &AcrResult::channelChange, 2), ElementsAre(between(2, 3, 0.7)));
}

TEST(AcrClassifier, WildFloatsDoNoLastingHarm) {
    using Limits = std::numeric_limits<float>;
    Signal signal = voice(4s, kCdRate, 0);
    // The expected results come from zeros in these two places, so equality below means that NaN
    // and infinity are taken as 0.
    signal[1000] = signal[2000] = 0;
    const Results expected = classify(signal);
    signal[1000] = Limits::quiet_NaN();
    signal[2000] = -Limits::infinity();
    EXPECT_TRUE(sameBytes(classify(signal), expected));

    // Huge but finite samples may disturb the results for a while, so here just the class at the
    // end of the four seconds has to be right.
    std::fill_n(signal.begin(), 3000, Limits::max());
    EXPECT_EQ(classify(signal).back().audioClass, AudioClass::music);
}

TEST(ChannelChange, IsAGapOfSomeLengthOrARise) {
    constexpr std::uint32_t kRate = 11025;
    // Changes that end within the first three seconds are left out, by the default of transitions.
    // The parts therefore start with long sounds.
    const auto changesIn = [](std::initializer_list<Signal> parts) {
        return transitions(classify(joined(parts), kRate), &AcrResult::channelChange);
    };
    const Signal sound = noise(20s, kRate);
    const Signal brief = noise(1s, kRate);
    EXPECT_THAT(changesIn({sound, silence(1500ms, kRate), brief}), ElementsAre(between(20, 21.5)));
    EXPECT_THAT(changesIn({sound, silence(400ms, kRate), brief}), IsEmpty());

    // One that doesn't end is closed after half a minute.
    EXPECT_THAT(changesIn({sound, silence(32s, kRate)}), ElementsAre(between(20, 50)));

    // A rise is reported once, as a gap of the least length.
    EXPECT_THAT(changesIn({noise(40s, kRate, 0.005), brief}), ElementsAre(between(39.25, 40)));
}

TEST(ContentChange, IsAShortGapWithAnotherTimbreAfterItOrALongOne) {
    // A short gap is reported two seconds after its end, once the sound that follows has been
    // compared, so that sound lasts three seconds in these cases. A gap of 3.5 s needs no
    // comparison and is reported at once, so one second of sound after it is enough.
    const auto changesIn = [](std::initializer_list<Signal> parts, std::uint32_t rate = kCdRate) {
        return transitions(classify(joined(parts), rate), &AcrResult::contentChange);
    };
    const Signal hiss = noise(10s);
    const Signal hum = mixed({tone(440, 3s), noise(3s, kCdRate, 0.01)});
    EXPECT_THAT(changesIn({hiss, silence(300ms), hum}), ElementsAre(between(10, 10.3, 2)));
    EXPECT_THAT(changesIn({hiss, silence(300ms), noise(3s)}), IsEmpty());
    EXPECT_THAT(changesIn({hiss, silence(3500ms), noise(1s)}), ElementsAre(between(10, 13.5)));

    // A second gap, while the first waits for its check, is ignored.
    EXPECT_THAT(changesIn({hiss, silence(300ms), tone(440, 1s), silence(300ms), hum}),
                ElementsAre(between(10, 10.3, 2)));

    // At a rate that the model doesn't know, every gap counts.
    EXPECT_THAT(changesIn({noise(10s, 8000), silence(300ms, 8000), noise(1s, 8000)}, 8000),
                ElementsAre(between(10, 10.3)));
}

// The gap comes after five seconds, half as much sound as in the test above. The comparison must
// still tell the same noise from a tone.
TEST(ContentChange, EarlyInAStreamUsesOnlyTheAudioThatThereIs) {
    const Results same = classify(joined({noise(5s), silence(400ms), noise(3s)}));
    EXPECT_THAT(transitions(same, &AcrResult::contentChange), IsEmpty());
    const Results other = classify(joined({noise(5s), silence(400ms), tone(440, 3s)}));
    EXPECT_THAT(transitions(other, &AcrResult::contentChange), ElementsAre(between(5, 5.4, 2)));
}

}  // namespace
}  // namespace zpsdk::acr
