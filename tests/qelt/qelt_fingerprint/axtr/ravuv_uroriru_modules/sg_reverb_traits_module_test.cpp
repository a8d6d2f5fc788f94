/*
 * Feeds hand-made spectra and short signals to CReverbTraitsModule and checks the value of each
 * band, then checks the buffer CCircularBuffer by itself. The module learns from block to block,
 * so the order of the outputFor calls matters: what one block gives depends on those before it.
 * Tests that need exact numbers initialise the module and pass blocks of 257 bins themselves,
 * while the others let framesOf carry whole signals through it.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_reverb_traits_module.h"

#include "run_module.h"

namespace test {
namespace {

using namespace testing;

// With a level spectrum every band reports what one bin does, over the size of the transform.
TEST(ReverbTraits, FollowsASteadySpectrumAsWorkedOutByHand) {
    CReverbTraitsModule module({.waterfall_depth = 2, .reverb_estimation_epsilon = 0.02F});
    ASSERT_EQ(initialize(module), ESGStatus::success);

    // The decay ratios go 0.05, 0.06, 0.07, and the direct gains 0.5 and 0.7425.
    const double secondGain = 0.06 * 0.5 * 0.5 / 2;
    // In numbers, the second gain is 0.0075 and the third is (0.0075 + 0.07 * 0.8013) / 2, about
    // 0.0318. The halving blends each new estimate equally with the gain before it.
    const double thirdGain = (secondGain + 0.07 * (0.5 * 0.5 + 0.7425 * 0.7425)) / 2;
    for (const double gain : {0.0, secondGain, thirdGain}) {
        const auto expected = static_cast<float>(gain * gain);
        // Bins of 512 over a transform of 512 make 1, so a band shows the squared gain itself. The
        // tolerance is relative, which makes the first block, with nothing before it, match zero
        // exactly.
        EXPECT_THAT(outputFor(module, {Signal(257, 512)}),
                    Each(FloatNear(expected, 1e-4F * expected)));
    }
}

TEST(ReverbTraits, TheShareOfWhatFollowsALoudSoundIsLimited) {
    CReverbTraitsModule module({.reverb_smoothing_factor = 0.9F, .gain_smoothing_factor = 0});
    ASSERT_EQ(initialize(module), ESGStatus::success);
    // The result is dropped on purpose: this block is there to fill the history, so that the far
    // quieter one after it would look like almost pure reverberation if there were no limit.
    outputFor(module, {Signal(257, 1e9F)});
    EXPECT_THAT(outputFor(module, {Signal(257, 512)}), Each(FloatNear(0.6838F * 0.6838F, 1e-6F)));
}

TEST(ReverbTraits, SilenceLeavesNoNanBehind) {
    CReverbTraitsModule module({});
    const Frames frames = framesOf(module, {joined({silence(0.1s), noise(0.2s), silence(0.1s)})});
    // NaN equals nothing and is greater than nothing, so the comparisons with 0 here also fail on
    // a NaN.
    EXPECT_THAT(frames.front(), Each(0));
    EXPECT_THAT(middleOf(frames), Each(Gt(0)));
    EXPECT_THAT(frames.back(), Each(0));
}

// Nothing passes between the channels: each learns from its first frame on, as if it were alone.
TEST(ReverbTraits, EachChannelGivesWhatItGivesAlone) {
    CReverbTraitsModule module({});
    const Signal hiss = noise(1s);
    const Signal chords = music(1s);
    const std::size_t bands = 23;  // those up to 10 kHz
    const auto channelOf = [](const Frames& stereo, std::size_t channel) {
        Frames frames;
        for (const Frame& row : stereo) {
            const auto half = row.begin() + static_cast<std::ptrdiff_t>(row.size() / 2);
            frames.push_back(channel == 0 ? Frame(row.begin(), half) : Frame(half, row.end()));
        }
        return frames;
    };
    for (const auto& [left, right] :
         {std::pair{&hiss, &hiss}, {&hiss, &chords}, {&chords, &hiss}}) {
        // One module serves the stereo and the mono runs, so the exact comparisons below also
        // require that nothing survives from one framesOf call into the next.
        const Frames stereo = framesOf(module, {*left, *right});
        ASSERT_THAT(middleOf(stereo), AllOf(SizeIs(2 * bands), Each(Gt(0))));
        EXPECT_EQ(channelOf(stereo, 0), framesOf(module, {*left}));
        EXPECT_EQ(channelOf(stereo, 1), framesOf(module, {*right}));
    }
}

// From initialisation, and again after a reset, each channel starts as it would alone.
TEST(ReverbTraits, AResetStartsEveryChannelAfresh) {
    const Channels blocks[]{{Signal(257, 3), Signal(257, 5)},
                            {Signal(257, 7), Signal(257, 2)},
                            {Signal(257, 1), Signal(257, 9)}};
    Frames alone(std::size(blocks));  // both channels side by side, as a stereo frame holds them
    // Channel 0 runs through all blocks before channel 1 starts, so its bands come first in each
    // row of alone.
    for (const std::size_t channel : {0, 1}) {
        CReverbTraitsModule single({});
        ASSERT_EQ(initialize(single), ESGStatus::success);
        for (std::size_t i = 0; i < std::size(blocks); ++i) {
            const Frame frame = outputFor(single, {blocks[i][channel]});
            alone[i].insert(alone[i].end(), frame.begin(), frame.end());
        }
    }
    // Keeps the comparisons below from passing on rows of zeros.
    ASSERT_THAT(alone.back(), Each(Gt(0)));

    CReverbTraitsModule module({});
    StreamSpec stereo = streamFor(module);
    stereo.channelConfig = ESGChannelConfig::stereo;
    ASSERT_EQ(module.initialize(stereo), ESGStatus::success);
    const auto run = [&] {
        Frames frames;
        for (const Channels& block : blocks) {
            frames.push_back(outputFor(module, block));
        }
        return frames;
    };
    EXPECT_EQ(run(), alone);
    ASSERT_EQ(module.reset(), ESGStatus::success);
    EXPECT_EQ(run(), alone);
}

TEST(CircularBuffer, KeepsTheNewestFramesThroughAResize) {
    CCircularBuffer ring(3, 1);
    const auto contents = [&] {
        Frame values;
        for (std::size_t age = 0; age < ring.size(); ++age) {
            values.insert(values.end(), ring.frame(age).begin(), ring.frame(age).end());
        }
        return values;
    };
    for (const float value : {1, 2, 3, 4}) {
        ring.rotate(&value);
    }
    EXPECT_THAT(contents(), ElementsAre(4, 3, 2));
    // Shrinking drops the oldest frame, so growing again brings back 4 and 3 but puts a zero where
    // 2 had been.
    ring.resize(2, 1);
    ring.resize(3, 1);
    EXPECT_THAT(contents(), ElementsAre(4, 3, 0));
    // A new frame width makes the old values meaningless, and the buffer starts again from zeros.
    ring.resize(1, 2);
    EXPECT_THAT(contents(), ElementsAre(0, 0));
    ring.clear();
    // An emptied buffer has no room for a frame, so rotate must not read through its argument.
    ring.rotate(nullptr);
    EXPECT_THAT(contents(), IsEmpty());
}

}  // namespace
}  // namespace test
