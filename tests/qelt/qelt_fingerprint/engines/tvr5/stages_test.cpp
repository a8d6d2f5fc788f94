/*
 * Each stage of the engine is driven alone here, with input small enough to work out the answer by
 * hand. The decimator, the gain control, the event tracker and the resonators carry state from hop
 * to hop, so their tests feed them in stream order and keep that state in a local object. The
 * stages for peaks, partials and event shapes are called with plain lists. The last test covers
 * the final bytes of a record, which decode() in streams.h also checks.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "qelt/qelt_fingerprint/engines/tvr5/analysis.h"
#include "qelt/qelt_fingerprint/engines/tvr5/decimator.h"
#include "qelt/qelt_fingerprint/engines/tvr5/event_shape.h"
#include "qelt/qelt_fingerprint/engines/tvr5/output_stage.h"
#include "qelt/qelt_fingerprint/engines/tvr5/peaks.h"
#include "support/signals.h"

namespace zpsdk::tvr5 {
namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

// A symmetric filter of unit gain gives a ramp back 7.5 samples late, which shows where it reads.
TEST(Tvr5Decimator, KeepsItsPlaceInTheStreamAtEveryRate) {
    for (const std::uint32_t rate : {11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000}) {
        Decimator decimator(rate);
        std::size_t output = 0;
        for (std::size_t frames = 1; frames <= 20'000; ++frames) {
            decimator.take(std::array{static_cast<float>(frames - 1)});
            // The integer division rounds down, so at 16000 Hz the first block of 128 is due after
            // 185 frames, not 185.76. The block must also stop being ready once it is taken, or
            // the next frame fails here.
            ASSERT_EQ(decimator.blockReady(), frames == (output + 128) * rate / 11025) << rate;
            if (!decimator.blockReady()) {
                continue;
            }
            for (const float value : decimator.tvr5_decimate()) {
                // The input at each place is its own index. At 44100 Hz output 10 stands at place
                // 40 and must read 32.5. A symmetric filter that is 7.5 samples late has 16 taps,
                // so before place 15 it still reaches back beyond the start of the ramp.
                if (const std::size_t place = output++ * rate / 11025; place >= 15) {
                    ASSERT_NEAR(value, static_cast<double>(place) - 7.5, 0.02) << rate;
                }
            }
        }
    }
}

TEST(Tvr5GainControl, AmplifiesTenfoldAtMostAndRecoversSlowlyFromAPeak) {
    // The envelope is passed by reference and lives through all the calls below, so their order
    // matters.
    float envelope = 1;
    const auto amplified = [&](float level) {
        Block block;
        block.fill(level);
        return tvr5_gain_control(block, envelope).back();
    };
    EXPECT_EQ(amplified(1000), 10'000);
    EXPECT_FLOAT_EQ(amplified(-32000), -32000);
    // About 6.9 seconds of silence, 597 hops, bring the gain back from 1 only to 2.
    for (int hop = 0; hop < 76'500 / 128; ++hop) {
        amplified(0);
    }
    EXPECT_NEAR(amplified(1000), 2000, 5);
}

TEST(Tvr5Partials, OnlyTheLowerHalfCanSurviveTheMasking) {
    const auto survivors = [](std::initializer_list<SpectralPeak> peaks) {
        SpectralPeaks list;
        for (const SpectralPeak& peak : peaks) {
            list.push_back(peak);
        }
        std::vector<float> hertz;
        for (const SpectralPeak& peak : tvr5_mask_peaks(list)) {
            hertz.push_back(peak.hertz);
        }
        return hertz;
    };
    EXPECT_THAT(survivors({}), ElementsAre());
    // Of five peaks the lower three by frequency may stay, half rounded up, however strong the
    // upper ones are.
    EXPECT_THAT(survivors({{200, 1}, {500, 1}, {900, 1}, {2000, 9}, {3000, 9}}),
                ElementsAre(200, 500, 900));
    // Two of the four are in the lower half, but the peak at 2100 Hz is masked by its ten times
    // stronger neighbour.
    EXPECT_THAT(survivors({{2000, 100}, {2100, 10}, {3000, 1}, {4000, 1}}), ElementsAre(2000));
    for (const float extreme : {1e-9F, 5.0F, 5469.0F}) {
        EXPECT_THAT(survivors({{extreme, 1}}), ElementsAre(extreme));
    }
}

TEST(Tvr5Partials, TheTuningDecidesThePitchClass) {
    const auto chromaOf = [](float semitones, Tuning tuning) {
        SpectralPeaks partials;
        partials.push_back({440 * std::exp2(semitones / 12), 100});
        return tvr5_chroma(partials, tuning);
    };
    // The tuning is an angle: with no cosine part and a positive sine part it is a quarter turn,
    // which stands for a quarter of a semitone.
    constexpr Tuning kAQuarterSharp{.cosines = 0, .sines = 1000};
    // Class 0 is A, and 13 semitones below it wrap round to class 11. Every class starts from 1.
    EXPECT_THAT(chromaOf(-13, {}), ElementsAre(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 41));
    EXPECT_EQ(chromaOf(0.6F, {})[1], 41);
    // Now 0.6 - 0.25 = 0.35 rounds down to class 0, where without tuning 0.6 went up to class 1.
    EXPECT_EQ(chromaOf(0.6F, kAQuarterSharp)[0], 41);
}

TEST(Tvr5Peaks, ARunOfCandidatesIsOnePeakAndTooFewAreASpecialCase) {
    const auto indices = [](const std::vector<float>& signal, float floor) {
        std::vector<std::size_t> found;
        for (const Peak& peak : tvr5_peak_analysis(signal, 1, floor)) {
            found.push_back(peak.index);
        }
        return found;
    };
    // The two fives count once, at the first of them, and the 1 at index 7 is below the floor.
    EXPECT_THAT(indices({0, 2, 5, 5, 1, 3, 0, 1, 0}, 2), ElementsAre(2, 5));
    EXPECT_THAT(indices({-9, -3, -5, -4, -8}, kLowestFloor), ElementsAre(1, 3));
    // A lone candidate is kept although it is below the floor of 7.
    EXPECT_THAT(indices({1, 2, 1}, 7), ElementsAre(1));

    // The histogram search differs: a single peak counts as none at all.
    EXPECT_EQ(tvr5_find_histogram_peaks(std::vector<float>{0, 0, 4, 0, 0}, 2).count, 0);
    const auto peaks = tvr5_find_histogram_peaks(std::vector<float>{0, 3, 0, 1, 4, 0, 2, 0}, 2);
    EXPECT_THAT((std::array{peaks.count, peaks.best.index, peaks.second.index}),
                ElementsAre(3, 4, 1));
}

TEST(Tvr5EventShape, FindsTheCornersOfACurve) {
    const std::vector<float> trapezium{0, 1, 1, 50, 100, 100, 99, 98, 97, 96, 50, 2, 2, 2, 0};
    // The curve leaves its foot at 2, reaches the top at 4, leaves the gently sloping top at 9 and
    // has come down by 12.
    EXPECT_EQ(tvr5_event_segment(trapezium), (EventSegments{2, 4, 9, 12}));
    EXPECT_EQ(tvr5_event_segment(std::vector<float>{0, 5, 0}), (EventSegments{0, 2, 2, 2}));
}

struct Onset {
    std::size_t hop;
    std::size_t band;
};

// The loudness is constant, which makes a long event one of the second class.
std::unique_ptr<EventState> eventsAfter(std::size_t hops, const std::vector<Onset>& onsets) {
    auto state = std::make_unique<EventState>();
    for (std::size_t hop = 0; hop < hops; ++hop) {
        Loudness loudness{.levels = {1, 1, 1, 1}};
        for (const Onset& onset : onsets) {
            // The |= lets several onsets name the same band, and the list need not be in order of
            // time.
            loudness.onsets[onset.band] |= onset.hop == hop;
        }
        tvr5_onset_update(loudness, *state);
    }
    return state;
}

TEST(Tvr5Events, OnsetsWithinFourHopsOfEachOtherAreOneEvent) {
    const auto carried = [](const std::vector<Onset>& onsets) {
        return eventsAfter(40, onsets)->history[kHistoryHops - 3].events;
    };
    // Only the gap to the previous onset counts: hops 1 and 9 are 8 apart, but the onset at 5
    // links them. In the next case the gap is 5, so a second event begins. A band shows the number
    // of its latest event, or 0 if it has had none.
    EXPECT_THAT(carried({{1, 0}, {5, 2}, {9, 1}}), ElementsAre(1, 1, 1, 0));
    EXPECT_THAT(carried({{10, 3}, {10, 0}, {15, 2}}), ElementsAre(1, 0, 2, 1));
    EXPECT_THAT(carried({{5, 0}, {10, 1}, {15, 2}, {20, 3}, {25, 0}}), ElementsAre(5, 2, 3, 4));
}

TEST(Tvr5Events, AnEventThatNeverEndsIsMeasuredBeforeItEntersTheSpan) {
    // Hop 135, the last of 136, comes 125 hops after the onset and forces the measurement. The
    // verdict lands just outside the span, whose entries are 0 to kSpanHops - 1.
    EXPECT_EQ(eventsAfter(135, {{10, 1}})->open.size(), 1);
    const auto state = eventsAfter(136, {{10, 1}});
    EXPECT_TRUE(state->open.empty());
    EXPECT_EQ(state->history[kSpanHops].bandVerdicts[1].eventClass, EventClass::second);
    EXPECT_EQ(state->history[kSpanHops].bandVerdicts[0].eventClass, EventClass::none);
}

TEST(Tvr5Events, RegularEventsGiveTheirLagPlusOne) {
    const auto state = std::make_unique<EventState>();
    for (std::size_t time = 0; time < kSpanHops; time += 43) {
        state->history[time].bandVerdicts.fill({EventClass::first, 0.75F, 0});
    }
    const BandFeatures mean = tvr5_onset_fill(*state, {}).meanOverBands;
    // Twelve events have eleven pairs 43 hops apart, hence 11/12, and the lag is given as 43 + 1.
    // All bands are alike, so the mean equals each of them.
    EXPECT_THAT(mean, ElementsAre(1, 0.75F, FloatNear(11.0F / 12, 1e-4F), 44, 12.0F / 1024,
                                  testing::Lt(0), testing::Lt(0), 0, 0));
}

TEST(Tvr5Resonators, HaveTheGainsOfStoredRecordsAndUnitEnergy) {
    const std::map<std::size_t, std::vector<float>> rows{
        {0, {0.294104, -0.292307, 0.086078, 0.00217, -0.901057, -0.077561, -0.001955}},
        {1, {0.320129, -0.31816, -0.022623, 0.000147, -0.894873, 0.020245, -0.000132}},
        {30, {0.626572, -0.622126, -1.244449, 0.394477, -0.715538, 0.890451, -0.282264}},
        {56, {0.672954, -0.667544, -1.518548, 0.58091, -0.554756, 0.842423, -0.322263}},
        {71, {0.669544, -0.663098, -1.661415, 0.692701, -0.369237, 0.613456, -0.255771}},
    };
    for (const auto& [candidate, expected] : rows) {
        const auto [a, b, c, d, e0, e1, e2] = resonatorGains()[candidate];
        EXPECT_THAT((std::array{a, b, c, d, e0, e1, e2}), Pointwise(FloatNear(3e-6F), expected));
    }

    const auto bank = std::make_unique<ResonatorBank>();
    PerCandidate<float> energies{};
    for (int hop = 0; hop < 5000; ++hop) {
        // A single impulse goes into band 2, and the squares of that band's output are summed
        // until the ringing has died away. The sum must be 1 for each candidate.
        const ResonatorFrame& outputs = tvr5_resonate({0, 0, hop == 0 ? 1.0F : 0, 0}, *bank);
        for (std::size_t k = 0; k < kTempoCandidates; ++k) {
            energies[k] += outputs[k][2] * outputs[k][2];
        }
    }
    EXPECT_THAT(energies, testing::Each(FloatNear(1, 1e-4F)));
}

TEST(Tvr5OutputStage, MixesTheLowByteOfTheLowerTempoIntoTheLastByte) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    // The tempo is cut to a whole number first: 300 is 0x12c and leaves 0x2c, and -1 leaves 0xff.
    // A value too large for 64 bits and NaN, whose conversion C++ leaves undefined, must count as
    // 0.
    for (const auto& [bpm, low] : {std::pair{300.7F, 0x2c}, {-1.5F, 0xff}, {1e19F, 0}, {kNan, 0}}) {
        RecordList records(2);
        records[0].tempo.pair.lowerBpm = bpm;
        // Two records need 640 bytes. With one byte less the second is not begun, so byte 320
        // keeps its filling.
        test::Bytes buffer(639, 0xee);
        tvr5_scramble_output(records, buffer);
        EXPECT_THAT(std::vector(&buffer[316], &buffer[321]), ElementsAre(0, 0, 0, 'T' ^ low, 0xee));
    }
}

}  // namespace
}  // namespace zpsdk::tvr5
