// The modules that compare channels: mid and side, and the coherence in Bark bands.

#include <cmath>
#include <numbers>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_bark_icc_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mid_side_module.h"
#include "run_module.h"

namespace test {
namespace {

using namespace testing;

constexpr float kPi = std::numbers::pi_v<float>;

// Takes the signal by value, so the caller's copy stays as it was.
Signal times(float gain, Signal signal) {
    std::ranges::transform(signal, signal.begin(), [gain](float x) { return gain * x; });
    return signal;
}

TEST(MidSide, MeasuresTheLevelsAndTheAngleBetweenTheChannels) {
    // A frame of 4410 samples is 0.1 s, which holds whole periods of both 1000 and 2000 Hz.
    // Without a window, the levels are then exact and the two tones are uncorrelated.
    CMidSideModule module({.frame_length = 4410, .window_mask = maskOf(ESGWindowType::none)});
    const Signal left = tone(1000, 0.5s);
    const float rms = 0.5F / std::sqrt(2.0F);
    // Each row gives the level of the sum, the level of the difference and the angle. For the two
    // different tones, both levels are sqrt(0.125 + 0.125) = 0.5.
    const std::pair<Signal, Frame> cases[]{
        {left, {2 * rms, 1e-5F, 0}},
        {times(-0.5F, left), {0.5F * rms, 1.5F * rms, kPi}},
        {tone(2000, 0.5s), {0.5F, 0.5F, kPi / 2}},
    };
    for (const auto& [right, image] : cases) {
        EXPECT_THAT(middleOf(framesOf(module, {left, right})), Pointwise(FloatNear(1e-3F), image));
    }
    // The levels stop at a floor of 1e-5, and channels without energy count as uncorrelated, which
    // gives a quarter turn instead of NaN.
    EXPECT_THAT(middleOf(framesOf(module, {silence(0.5s), silence(0.5s)})),
                Pointwise(FloatEq(), {1e-5F, 1e-5F, kPi / 2}));
}

TEST(MidSide, RoundingNeverTakesOppositePhaseBeyondPi) {
    CMidSideModule module({.frame_length = 256});
    const Signal left = noise(0.5s);
    // An arc cosine of a value rounded below -1 would be NaN, which fails both bounds. All frames
    // are checked because rounding differs from one to the next.
    EXPECT_THAT(framesOf(module, {left, times(-1, left)}),
                Each(ElementsAre(_, _, AllOf(Ge(1.5F), Le(kPi)))));
}

TEST(BarkIcc, PairsAreCoherentAsFarAsTheyShareASource) {
    CBarkIccModule module({.window_mask = kHamming});
    const Signal a = noise(0.5s);
    const Signal b = noise(0.5s, kCdRate, 0.5, 2);
    const Signal quiet = silence(0.5s);
    // The fourth channel belongs to no pair. Pair 3 therefore joins the first channel with the
    // mixture of a and b, and half of the mixture's power being shared gives sqrt(0.5).
    const Frame rows = middleOf(framesOf(module, {a, times(-0.3F, a), b, a, mixed({a, b}), quiet}));
    EXPECT_EQ(findString(*module.getMetaData(), "feature_channel_order"),
              "front_left-front_right,front_left-center,front_right-center,front_left-rear_left,"
              "front_right-rear_right,rear_left-rear_right");
    ASSERT_THAT(rows, SizeIs(6 * 24));

    const auto topBandOf = [&](std::size_t pair) { return rows[pair * 24 + 23]; };
    // Neither the gain of 0.3 nor the change of sign lowers the coherence.
    EXPECT_THAT(Frame(rows.begin(), rows.begin() + 24), Each(FloatNear(1, 1e-5F)));
    EXPECT_LT(topBandOf(1), 0.2);
    EXPECT_LT(topBandOf(2), 0.2);
    EXPECT_NEAR(topBandOf(3), std::sqrt(0.5), 0.1);
    // The last two pairs include the silent channel, and give 0 instead of a division by zero.
    EXPECT_THAT(Frame(rows.begin() + 4 * 24, rows.end()), Each(0));
}

TEST(BarkIcc, AShiftOfPhaseLeavesABandCoherent) {
    CBarkIccModule module({.window_mask = kHamming});
    const Signal left = tone(1002, 0.5s, 22050);
    Signal quarterTurnLater = left;
    // Five samples of a 22-sample period are 0.227 of a turn. A plain correlation would fall to
    // about 0.14, whereas the coherence must stay at 1. The middle frame is used because the first
    // five samples are not properly shifted.
    std::shift_right(quarterTurnLater.begin(), quarterTurnLater.end(), 5);
    const Frame coherence = middleOf(framesOf(module, {left, quarterTurnLater}, 22050));
    // Half of 22050 Hz lies below 12000 Hz, where the 24th Bark band starts, so one band fewer
    // comes out.
    ASSERT_THAT(coherence, SizeIs(23));
    EXPECT_NEAR(coherence[8], 1, 1e-3);
}

TEST(BarkIcc, RefusesStreamsWithoutPairsOrBands) {
    CBarkIccModule module({});
    EXPECT_EQ(module.initialize({.channelConfig = ESGChannelConfig::quad, .sampleRate = kCdRate}),
              ESGStatus::unsupportedChannelConfig);
    EXPECT_EQ(module.initialize({.channelConfig = ESGChannelConfig::stereo, .sampleRate = 30}),
              ESGStatus::frequencyRangeRefused);
}

}  // namespace
}  // namespace test
