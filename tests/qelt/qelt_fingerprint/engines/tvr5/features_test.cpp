/*
 * Known sounds go through the whole engine here, and the 79 features of a record are checked
 * against a model or against what the sound must give. Each signal becomes 16-bit PCM, run() feeds
 * it to a fresh engine and decode() turns the output back into numbers. The tests pick features by
 * index: 0 to 21 belong to the cepstrum, 22 to 42 to the events, 43 to 62 to the chroma and 63 to
 * 78 to the tempo.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "streams.h"

namespace zpsdk::tvr5 {
namespace {

using namespace test;

// run() falls back on kMono here, so the signal must be mono at 11025 Hz.
std::vector<Features> featuresOf(const Signal& signal) {
    return decode(run(pcm16(signal)));
}

// The expected values come from a separate model in double precision. The noise keeps the upper
// bins clear of rounding errors, which would otherwise decide which of them count as peaks.
TEST(Tvr5Features, EveryValueOfATuneAgreesWithAModel) {
    constexpr Features kExpected{
        // Cepstrum.
        271.25, 285.33, 26.832, -4.494, 5.3289, -6.0536, 2.2313, -0.57961, 7.0065, -0.43275,
        -0.39024, 41.118, 1.2281, -5.0856, -1.924, 28.662, 6.248, 2.5172, 2.9154, 0.013133,
        0.059028, 0.92364,
        // Events.
        0.41667, 0.31851, 0.028088, 0.45342, 0.46959, 0.47967, 114, 0.026123, -39.697, -27.729,
        0.42615, 55, 0.043952, 0.12476, 0.037714, 40.678, 0.0065449, 1.8397, 0.80017, 0.065617,
        41.433,
        // Chroma.
        4.3706, 3.9358, 4.8231, 1.1216, 0.99353, 0.47832, 0.45297, 1, 1, 1, 0, 0.15784, 5.9162,
        4.0561, 2.5713, 0.043246, 8.4784e-06, -0.32787, 0.050428, 0.65336,
        // Tempo.
        60.023, 120.15, 0.31452, 0.055357, 10.306, 0.052547, 17.25, 0.71875, 0.51163, 0.011878, 1,
        0.0049582, 1.5116, 0.011793, 0.010571, 0.0035059};
    const Signal tune = mixed({music(15s, 22050), noise(15s, 22050, 0.01)});
    const Features values = decode(run(pcm16(tune), {1, 22050, 16})).at(12);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The tolerance is relative, so where 0 is expected, as for value 53, the result must be
        // exact.
        EXPECT_NEAR(values[i], kExpected[i], std::abs(kExpected[i]) * 1e-3) << "value " << i;
    }
}

TEST(Tvr5Features, SilenceLeavesOnlyTheFlatChroma) {
    Features expected{};
    expected[43] = 60;
    expected[44] = 48;
    expected[45] = 36;
    expected[50] = expected[52] = -1;
    EXPECT_EQ(featuresOf(silence(10s, 11025)).back(), expected);
}

TEST(Tvr5Features, TheFirstSpanIsCentredOnTheFirstHop) {
    // These 100 samples fit in the first hop of 128. With 20 ms of silence in front they start at
    // sample 220 instead.
    const Signal hop = noise(Seconds(100.0 / 11025), 11025);
    const Signal rest = silence(5s, 11025);
    EXPECT_GT(featuresOf(joined({hop, rest})).front()[0], 100);
    EXPECT_EQ(featuresOf(joined({silence(20ms, 11025), hop, rest})).front()[0], 0);
}

TEST(Tvr5Features, AClickTrainGivesItsTempo) {
    for (const double bpm : {80, 90, 100, 110, 120}) {
        const Features values = featuresOf(clicks(bpm, 15s, 11025)).at(12);
        // Value 65 weighs the lower tempo, in 63, against the upper one, in 64. Only the stronger
        // has to match.
        EXPECT_NEAR(values[65] > 0.5 ? values[63] : values[64], bpm, bpm * 0.02);
    }
}

TEST(Tvr5Features, OnsetIntervalsAreMeasuredInBeats) {
    // A click falls on every 43rd hop of 128 samples, so the intervals are whole hops: 60 * 11025
    // / 5504 = 120.185 bpm.
    const Features values = featuresOf(clicks(60.0 * 11025 / (128 * 43), 20s, 11025)).at(18);
    EXPECT_NEAR(values[64], 120.185, 0.001);
    EXPECT_THAT((std::array{values[71], values[73], values[75]}), testing::ElementsAre(1, 2, 3));
}

TEST(Tvr5Features, AChordGivesItsModeAndItsDistanceFromCMajor) {
    struct Case {
        int tonic;  // semitones above 440 Hz
        int third;
        float mode;
        float distance;
    };
    // The distance counts steps on the circle of fifths, a minor key standing where its relative
    // major does: A minor is 0 away, A major 3 and F minor 4.
    for (const Case chord : {Case{3, 4, 1, 0}, {0, 3, -1, 0}, {0, 4, 1, 3}, {8, 3, -1, 4}}) {
        // The notes come in turn, since the window is too short to tell them apart.
        Signal arpeggio;
        for (int bar = 0; bar < 12; ++bar) {
            for (const int interval : {0, chord.third, 7, 12}) {
                const double hertz = 440 * std::exp2((chord.tonic + interval) / 12.0);
                arpeggio = joined({arpeggio, tone(hertz, 200ms, 11025)});
            }
        }
        const Features values = featuresOf(arpeggio).at(6);
        EXPECT_THAT(std::vector(&values[50], &values[54]),
                    testing::ElementsAre(chord.mode, chord.distance, chord.mode, chord.distance))
            << chord.tonic;
    }
}

}  // namespace
}  // namespace zpsdk::tvr5
