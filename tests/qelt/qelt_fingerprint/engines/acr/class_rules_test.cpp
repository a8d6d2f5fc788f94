/*
 * Feeds hand-made numbers, not audio, to three parts of the classifier: the pitch search, the
 * silence tracker and the rules that pick a stream's class. The pitch and class tests walk through
 * tables of independent cases. The tracker test carries one tracker through all its steps, so
 * there each expectation depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qelt/qelt_fingerprint/engines/acr/pitch.h"
#include "qelt/qelt_fingerprint/engines/acr/silence_tracker.h"
#include "qelt/qelt_fingerprint/engines/acr/stream_class.h"

namespace zpsdk::acr {
namespace {

TEST(Pitch, ProminenceNeedsTheMultiplesThatItsPeriodCanShow) {
    // The envelope of a peak of 0.8 falls through zeros, and is lifted a little by each later peak.
    const auto fallen = [](double value, int lags) { return value * std::pow(0.991, lags); };
    // The lag of a peak lifts the envelope instead of letting it fall. Between peaks at 100 and
    // 205 it therefore falls over the 104 lags from 101 to 204, not over 105.
    const auto lifted = [](double value, double peak) { return value * 0.964 + peak * 0.036; };
    struct Case {
        const char* name;
        std::vector<std::pair<int, float>> peaks;
        int lag;
        double prominence;
    };
    // The cases sit on the limits. With a period of 100 the third peak still counts at 315 but not
    // at 316, and it may not be higher than the second. At 44100 Hz a lag of 630 is exactly 70 Hz,
    // and 54 is about 817 Hz. The prominence of 0.9 is 0.8 less the -0.1 at lag 1024.
    const Case cases[] = {
        {"three peaks",
         {{100, 0.8F}, {205, 0.6F}, {315, 0.5F}},
         100,
         0.8 - lifted(fallen(lifted(fallen(0.8, 104), 0.6), 109), 0.5)},
        {"the third is off", {{100, 0.8F}, {205, 0.6F}, {316, 0.5F}}, 100, 0},
        {"the third is too high", {{100, 0.8F}, {200, 0.3F}, {300, 0.5F}}, 100, 0},
        {"two of a long period",
         {{400, 0.8F}, {800, 0.6F}},
         400,
         0.8 - lifted(fallen(0.8, 399), 0.6)},
        {"one of a longer period", {{100, 0.5F}, {630, 0.8F}, {1024, -0.1F}}, 630, 0.9},
        {"below 70 Hz", {{631, 0.8F}}, 631, 0},
        {"above 800 Hz", {{54, 0.8F}}, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<float> correlation(kCdFraming.frameSize);
        for (const auto& [lag, value] : c.peaks) {
            correlation[lag] = value;
        }
        const Pitch pitch = findPitch(correlation, kCdFraming);
        EXPECT_EQ(pitch.lag, c.lag) << c.name;
        EXPECT_NEAR(pitch.prominence, c.prominence, 1e-5) << c.name;
    }
}

TEST(SilenceTracker, SteadySoundIsBackgroundUntilSomethingRisesAboveIt) {
    SilenceTracker tracker(kCdFraming);
    // Returns how many of the frames were quiet. The tracker is captured by reference, so its
    // history goes on from one call to the next.
    const auto quietFrames = [&](float energy, int frames) {
        int quiet = 0;
        for (int i = 0; i < frames; ++i) {
            quiet += tracker.track(energy) ? 1 : 0;
        }
        return quiet;
    };
    EXPECT_EQ(quietFrames(0.01F, 100), 100);
    // Nine loud frames are not quiet themselves but leave the length of the quiet run as it was.
    // The tenth, below, sets it to zero.
    EXPECT_EQ(quietFrames(1, 9), 0);
    EXPECT_FLOAT_EQ(tracker.quietRunSeconds(), 100 * 1024 / 44100.0F);
    EXPECT_EQ(quietFrames(1, 1), 0);
    EXPECT_EQ(tracker.quietRunSeconds(), 0);

    // The mean is now near 0.1. After ten quiet seconds it is background again.
    EXPECT_EQ(quietFrames(0.02F, 5), 0);
    // 431 frames of 1024 samples are the fewest that fill ten seconds: 431 * 1024 / 44100 is
    // 10.01, while 430 give 9.98.
    EXPECT_EQ(quietFrames(0, 431), 431);
    EXPECT_EQ(quietFrames(0.01F, 5), 5);
}

TEST(StreamClass, EveryLeafOfTheRulesIsReached) {
    using enum AudioClass;
    constexpr FrameSummary kCalm{relativeSilence, 1e-4F, 0.57F};
    constexpr FrameSummary kRestless{relativeSilence, 9e-5F, 0.46F};
    struct Case {
        FrameSummary newest;
        ClassRatios ratios;
        AudioClass expected;
    };
    // Apart from the empty first row, the ratios of each row add up to 1. The newest frame can
    // decide between equal ratios: {0.6, 0, 0, 0.4} is music after the calm frame and true silence
    // after the restless one.
    const Case cases[] = {
        {{}, {}, none},
        {kCalm, {0.45F, 0.2F, 0, 0.35F}, trueSilence},
        {kCalm, {0.3F, 0.1F, 0.55F, 0.05F}, speech},
        {kCalm, {0.4F, 0.2F, 0.3F, 0.1F}, music},
        {kCalm, {0, 0.69F, 0.31F, 0}, speech},
        {kCalm, {0.44F, 0.28F, 0.28F, 0}, speech},
        {kCalm, {0.2F, 0.5F, 0.3F, 0}, nonPitched},
        {kCalm, {0, 0.7F, 0.1F, 0.2F}, nonPitched},
        {kCalm, {0, 0.1F, 0.8F, 0.1F}, music},
        {kCalm, {0, 0.7F, 0, 0.3F}, music},
        {kCalm, {0.6F, 0, 0, 0.4F}, music},
        {kRestless, {0.6F, 0, 0, 0.4F}, trueSilence},
        {kRestless, {0, 0, 0.69F, 0.31F}, music},
        {kRestless, {0, 0.2F, 0.55F, 0.25F}, speech},
        {kRestless, {0, 0.35F, 0.4F, 0.25F}, music},
        {kRestless, {0, 0.64F, 0.36F, 0}, speech},
        {kRestless, {0.21F, 0.58F, 0.21F, 0}, speech},
        {kRestless, {0.4F, 0.6F, 0, 0}, nonPitched},
        {kRestless, {0.3F, 0.5F, 0.2F, 0}, relativeSilence},
        {kRestless, {0.2F, 0.5F, 0.3F, 0}, nonPitched},
        {kRestless, {0.1F, 0.1F, 0.1F, 0.7F}, speech},
    };
    for (const Case& c : cases) {
        // The rows have no names, so a failure gives the index of its row, counted from 0.
        EXPECT_EQ(streamClassOf(c.ratios, c.newest), c.expected) << "case " << &c - cases;
    }
}

}  // namespace
}  // namespace zpsdk::acr
