// The modules that find a frequency: zero crossings and autocorrelation peaks.

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_autocorr_peaks_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_zcr_module.h"
#include "run_module.h"

namespace test {
namespace {

using namespace testing;

TEST(Zcr, AToneCrossesTwiceAPeriodInEachChosenChannel) {
    const auto at = [](double cyclesPerSample) { return tone(cyclesPerSample * kCdRate, 0.5s); };
    const Channels audio{at(0.011), at(0.021), silence(0.5s), at(0.031), at(0.041), at(0.051)};
    CZcrModule front({.window_mask = kHamming});
    CZcrModule all({.window_mask = kHamming, .only_front_channels = false});
    EXPECT_THAT(middleOf(framesOf(front, audio)),
                Pointwise(FloatNear(5e-4F), Frame{0.022F, 0.042F, 0}));
    EXPECT_THAT(middleOf(framesOf(all, audio)),
                Pointwise(FloatNear(5e-4F), Frame{0.022F, 0.042F, 0, 0.062F, 0.082F, 0.102F}));
}

Frame peaksOf(const Signal& audio, const AutocorrPeaksSettings& settings = {}) {
    CAutocorrPeaksModule module(settings);
    return middleOf(framesOf(module, {audio}));
}

TEST(AutocorrPeaks, AToneGivesItsPitchAndItsSubharmonicsUnderAnyWindow) {
    // The octave cost outweighs what the window leaves uneven.
    for (const auto window : {ESGWindowType::hann, ESGWindowType::kaiser, ESGWindowType::none}) {
        const Frame peaks =
            peaksOf(tone(443, 0.5s),
                    {.window_mask = maskOf(window), .window_param = 5, .octave_cost = 0.2F});
        EXPECT_THAT(Frame(peaks.begin() + 3, peaks.end()),
                    Pointwise(FloatNear(0.5F), {443.0F, 443.0F / 2, 443.0F / 3}));

        // The mean square, times the root of the frame length.
        EXPECT_THAT(Frame(peaks.begin(), peaks.begin() + 3), Each(FloatNear(0.125F * 64, 0.1F)));
    }
}

TEST(AutocorrPeaks, UnnormalisedPeaksWeakenWithTheLag) {
    const Frame peaks = peaksOf(tone(220, 0.5s), {.norm_autocorr = 0});
    EXPECT_NEAR(peaks[3], 220, 1);
    EXPECT_LT(peaks[1], 0.9 * peaks[0]);
    EXPECT_THAT(peaksOf(tone(220, 0.5s), {.norm_autocorr = 2}), peaksOf(tone(220, 0.5s)));
}

TEST(AutocorrPeaks, APeakHidesItsNeighboursAndMissingPeaksAreZero) {
    // The maxima lie 30 samples apart from lag 90 on, and each hides those within 73.
    const Frame peaks = peaksOf(tone(1470, 0.5s), {.norm_autocorr = 0, .min_freq = 200});
    EXPECT_THAT(Frame(peaks.begin() + 3, peaks.end()),
                Pointwise(FloatNear(0.5F), Frame{490, 245, 0}));
    EXPECT_EQ(peaks[2], 0);
    EXPECT_THAT(peaksOf(silence(0.5s)), Each(0));
    EXPECT_NEAR(peaksOf(tone(220, 0.5s), {.norm_autocorr = 0, .min_freq = 0})[3], 220, 1);
}

TEST(AutocorrPeaks, RefusesSettingsThatCannotWork) {
    for (const AutocorrPeaksSettings& settings : {AutocorrPeaksSettings{.num_peaks = 0},
                                                  {.min_freq = -1},
                                                  {.min_freq = 600},
                                                  {.max_freq = 2757},
                                                  {.frame_length = 1}}) {
        EXPECT_EQ(constructorErrorOf<CAutocorrPeaksModule>(settings), ESGStatus::invalidArgument);
    }
}

}  // namespace
}  // namespace test
