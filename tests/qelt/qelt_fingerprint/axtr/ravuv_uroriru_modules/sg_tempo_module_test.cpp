/*
 * Runs click trains, noise and silence through CTempoModule and checks which beat lag wins its
 * histogram, how frames are spaced and which settings are refused. A histogram is indexed by lag
 * in blocks of 256 samples, so a tempo maps to 60 / bpm * rate / 256. One test calls
 * TempoHistogram directly with hand-placed onsets, which allows exact values to be worked out.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_module.h"

#include "run_module.h"

namespace test {
namespace {

using namespace testing;

// Keeps about the same durations as at 44100 Hz: 1500 blocks of 256 samples are 8 s, and 765 are
// 4.08 s.
constexpr TempoSettings kAt48000{.acf_length = 1500, .acf_hop = 765, .sample_rate = 48000};

Frames histogramsOf(const Signal& audio, const TempoSettings& settings = {}) {
    CTempoModule module(settings);
    // The stream takes its rate from the settings, because the two have to agree.
    return framesOf(module, {audio}, settings.sample_rate);
}

TEST(Tempo, AClickTrainWinsTheLagOfItsBeat) {
    // At 90 bpm a beat lasts 0.6667 s, which is 114.8 blocks at 44100 Hz and exactly 125 at 48000
    // Hz.
    EXPECT_EQ(strongestOf(histogramsOf(clicks(90, 9s)).at(0)), 115U);
    EXPECT_EQ(strongestOf(histogramsOf(clicks(90, 9s, 48000), kAt48000).at(0)), 125U);

    const Frame histogram = histogramsOf(clicks(120, 9s)).at(0);
    // Twice the beat of 86 wins overall, so the beat itself is looked for below lag 160.
    EXPECT_EQ(strongestOf(histogram), 172U);
    EXPECT_EQ(strongestOf(std::span(histogram).first(160)), 86U);
    EXPECT_THAT(histogram, Each(Le(1.000001F)));
}

// Onsets every 100 blocks correlate at lags 100, 200 and 300, by 9, 8 and 7 in 10.
TEST(Tempo, BeatsThatFillTheBarAreReinforcedAndOctavesVoteForEachOther) {
    TempoHistogram histogram({.acf_length = 1000});
    Signal onsets(1000);
    for (std::size_t block = 50; block < onsets.size(); block += 100) {
        onsets[block] = 1;
    }
    const std::span<const float> salience = histogram.measure(onsets);

    // The strongest bar is at lag 200 and holds two beats of 100, which gain its whole value.
    const double beat = (9 + 8) + 0.8 * 8;
    // Lag 100 starts at 9, gains 8 from the bar and 0.8 * 8 from its octave at 200: 23.4, the
    // largest value, which scales to 1. Lag 200 gets 8 + 0.8 * 17 = 21.6, or 0.923. Lag 300 has no
    // octave partner and stays at 7, or 0.299.
    EXPECT_NEAR(salience[100], 1, 1e-6);
    EXPECT_NEAR(salience[200], (8 + 0.8 * (9 + 8)) / beat, 1e-6);
    EXPECT_NEAR(salience[300], 7 / beat, 1e-6);
    // A peak is spread over its neighbours: half is left three lags away and nothing at six.
    EXPECT_NEAR(salience[103], 0.5, 1e-6);
    EXPECT_EQ(salience[106], 0);
}

TEST(Tempo, WeightingFavoursSlowTempi) {
    const Signal audio = clicks(120, 9s);
    const Frame even = histogramsOf(audio).at(0);
    const Frame slow = histogramsOf(audio, {.slow_tempi_weight = 3}).at(0);
    // Lag 258 is three beats of 86. Comparing ratios cancels the scaling of each histogram to its
    // own peak.
    EXPECT_GT(slow[258] / slow[86], 1.1 * even[258] / even[86]);
}

TEST(Tempo, FramesHaveALagForEveryTempoAndComeOnceAHop) {
    const FeatureSpec at44100 = *CTempoModule({}).getFeatureSpec();
    const FeatureSpec at48000 = *CTempoModule(kAt48000).getFeatureSpec();
    EXPECT_EQ(at44100.bytesPerFrame, 354 * sizeof(float));
    EXPECT_EQ(at48000.bytesPerFrame, 385 * sizeof(float));
    EXPECT_FLOAT_EQ(at44100.framePeriod, 4.0054421F);
    EXPECT_FLOAT_EQ(at48000.framePeriod, 4.08F);
    // 7.9 s is 1360 blocks, too few for one window, while 12.1 s is 2084, enough for a second one
    // a hop of 690 later.
    EXPECT_THAT(histogramsOf(clicks(90, 7.9s)), IsEmpty());
    EXPECT_THAT(histogramsOf(clicks(90, 12.1s)), SizeIs(2));
}

TEST(Tempo, SilenceGivesZerosAndLeavesNoTrace) {
    // The silence outlasts the window of about 8 s, so the first frame contains no click at all.
    const Frames frames = histogramsOf(joined({silence(8.1s), clicks(90, 12s)}));
    EXPECT_THAT(frames.front(), Each(0));
    EXPECT_EQ(strongestOf(frames.back()), 115U);
    EXPECT_THAT(histogramsOf(noise(8.1s, kCdRate, 1e-12)).at(0), Each(0));
}

TEST(Tempo, SmoothingBlendsWithThePreviousFrameEvenAcrossAReset) {
    const Signal audio = clicks(90, 9s);
    const float fresh = histogramsOf(audio).at(0)[115];
    CTempoModule module({.histogram_smoothing = 0.3F});
    EXPECT_FLOAT_EQ(framesOf(module, {audio}).at(0)[115], 0.3F * fresh);
    module.reset();
    // The first run blends with zeros and gives 0.3 of the fresh value. The reset keeps that
    // histogram, so the second run gives 0.3 + 0.7 * 0.3 = 0.51 of it.
    EXPECT_FLOAT_EQ(framesOf(module, {audio}).at(0)[115], (0.3F + 0.7F * 0.3F) * fresh);
}

TEST(Tempo, AWindowShorterThanAnyBeatFindsNone) {
    // Two blocks allow no lag near the shortest beat: 300 bpm is already about 34 blocks.
    EXPECT_THAT(histogramsOf(noise(0.2s), {.acf_length = 2, .acf_hop = 2}),
                AllOf(Not(IsEmpty()), Each(Each(0))));
}

TEST(Tempo, NamesWhatIsWrongWithItsSettings) {
    // Rows with two wrong settings fix the order of the checks: the tempo range comes before the
    // block size, and that before the window and hop.
    const std::pair<TempoSettings, const char*> cases[]{
        {{.low_bpm = 0, .block_size = 0}, "invalid bpm range"},
        {{.low_bpm = 301}, "invalid bpm range"},
        {{.block_size = 0, .acf_hop = 0}, "invalid block size"},
        {{.acf_hop = 0}, "invalid afc settings"},
        {{.acf_hop = 1379}, "invalid afc settings"},
        {{.acf_length = 1, .acf_hop = 1}, "invalid afc settings"},
        {{.sample_rate = 22050}, "module only supports 44100 and 48000 sample rates"},
        {{.slow_tempi_weight = 4}, "invalid slow tempi weighting"},
    };
    for (const auto& [settings, message] : cases) {
        try {
            // The settings are checked in the constructor, so a bad module never exists and no
            // initialize call is needed to find out.
            const CTempoModule module(settings);
            ADD_FAILURE() << message;
        } catch (const CInvalidSettings& error) {
            EXPECT_STREQ(error.what(), message);
            EXPECT_EQ(error.code(), ESGStatus::invalidArgument);
        }
    }
}

}  // namespace
}  // namespace test
