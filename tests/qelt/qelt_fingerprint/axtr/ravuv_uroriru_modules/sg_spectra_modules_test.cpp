// The spectral envelope and the spectral flatness.

#include <cmath>
#include <numeric>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_spectra_envelope_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_spectra_flatness_module.h"
#include "run_module.h"

namespace test {
namespace {

using namespace testing;
using enum ESGStatus;

constexpr std::size_t kBins = 1025;

// A sine of amplitude 1 has a mean square of 0.5. Band 0 lies below 125 Hz, bands 1 to 12 are half
// octaves up to 8000 Hz, and band 13 takes the rest. Thus 600 Hz falls in band 5, from 500 to 707
// Hz.
TEST(SpectraEnvelope, AToneLeavesItsMeanSquareInItsBand) {
    CSpectraEnvelopeModule module({});
    for (auto [hertz, band] : {std::pair{600, 5U}, {1200, 7U}, {7000, 12U}, {15000, 13U}}) {
        const Frame energies = middleOf(framesOf(module, {tone(hertz, 0.2s, kCdRate, 1)}));
        EXPECT_NEAR(energies[band], 0.5, 0.005) << hertz << " Hz";
    }
    EXPECT_THAT(framesOf(module, {silence(0.2s)}), Each(Each(0)));
    EXPECT_FLOAT_EQ(module.getFeatureSpec()->framePeriod, 0.03F);
}

TEST(SpectraEnvelope, ABinOnAnEdgeIsSharedAndNoEnergyIsLost) {
    CSpectraEnvelopeModule module({.scale_factor = 1});
    ASSERT_EQ(initialize(module), success);
    // The shares come from bins that are 22050 / 1025 = 21.512 Hz wide. The edge at 125 Hz lies at
    // 5.8107 bins, and bin 6 reaches from 5.5 to 6.5, so 6.5 - 5.8107 = 0.6893 of it goes to band
    // 1 and the remainder to band 0.
    for (auto [bin, band, share] :
         {std::tuple{6, 1, 0.689342}, {8, 2, 0.28249}, {12, 3, 0.878685}, {372, 13, 0.61792}}) {
        Signal power(kBins);
        power[bin] = 1;
        const Frame energies = outputFor(module, {power});
        EXPECT_NEAR(energies[band], share, 1e-5);
        EXPECT_NEAR(energies[band - 1], 1 - share, 1e-5);
    }
    const Frame level = outputFor(module, {Signal(kBins, 1)});
    // With a scale factor of 1, the bands of a spectrum of ones must add up to the number of bins,
    // including what lies outside 125 to 8000 Hz.
    EXPECT_NEAR(std::reduce(level.begin(), level.end()), kBins, 1e-3);

    // Whole octaves from 125 to 8000 Hz make six bands, and the two outer ones bring the count to
    // 8.
    CSpectraEnvelopeModule octaves({.resolution_exponent = 0});
    EXPECT_THAT(middleOf(framesOf(octaves, {noise(0.2s)})), SizeIs(8));
}

TEST(SpectraEnvelope, RefusesBandsThatHaveNoPlace) {
    // 7000 Hz is 56 times 125 Hz, about 11.6 half octaves, so the bands cannot end on it. NAN
    // needs a case of its own because a comparison with it is false, whichever way round a range
    // check is written.
    for (const SpectraEnvelopeSettings& settings : {SpectraEnvelopeSettings{.max_freq = 22050},
                                                    {.max_freq = 7000},
                                                    {.min_freq = 0},
                                                    {.min_freq = NAN},
                                                    {.min_freq = 22045, .max_freq = 22045},
                                                    {.resolution_exponent = -200}}) {
        CSpectraEnvelopeModule module(settings);
        EXPECT_EQ(initialize(module), frequencyRangeRefused);
    }
    EXPECT_EQ(CSpectraEnvelopeModule({}).initialize({}), incompatibleStream);
}

TEST(SpectraFlatness, TellsAToneFromNoiseInEachFrontChannel) {
    CSpectraFlatnessModule module(
        {.channel_mask = kAllChannelConfigs, .only_front_channels = true});
    const Signal hiss = noise(0.2s);
    // Six channels go in, but three sets of 12 bands come out: the tone, the first hiss and the
    // silence, in that order. The last three are dropped.
    const Frame flatness =
        middleOf(framesOf(module, {tone(3300, 0.2s), hiss, silence(0.2s), hiss, hiss, hiss}));
    ASSERT_THAT(flatness, SizeIs(3 * 12));
    EXPECT_LT(flatness[9], 0.01);
    EXPECT_GT(flatness[12 + 9], 0.5);
    // Silence has a mean of 0 to divide by, and counts as perfectly flat instead of giving NaN.
    EXPECT_THAT(Frame(flatness.begin() + 24, flatness.end()), Each(1));
    EXPECT_EQ(findString(*module.getMetaData(), "feature_channel_order"),
              "front_left,front_right,center");
}

// Of n values that are all 1 but one.
double flatnessWith(double odd, double n) {
    // The geometric mean over the arithmetic mean. For one 9 among 4 values that is 9^(1/4) / (12
    // / 4), about 0.577.
    return std::pow(odd, 1 / n) / ((n - 1 + odd) / n);
}

TEST(SpectraFlatness, BandsCoverTheirBinsAndTheUpperOnesAverageThem) {
    struct Case {
        SpectraFlatnessSettings settings;
        std::size_t band, firstBin, lastBin;
        double flatness;  // when one bin is 9 and all others are 1
    };
    // Where neighbouring bins are averaged first, the odd value shrinks with the count. A 9 in a
    // pair becomes (9 + 1) / 2 = 5, and bins 250 to 391 give 71 such values. In groups of four it
    // becomes (9 + 3) / 4 = 3, and bins 341 to 368 give 7.
    const Case cases[]{
        {{}, 0, 6, 9, flatnessWith(9, 4)},
        {{}, 11, 250, 391, flatnessWith(5, 71)},  // the last pair reaches past bin 390
        {{.log_scaling = 0}, 11, 335, 364, flatnessWith(9, 30)},
        {{.log_scaling = 2}, 8, 245, 274, flatnessWith(5, 15)},
        {{.num_bands = 13, .log_scaling = 2}, 12, 341, 368, flatnessWith(3, 7)},
    };
    for (const Case& c : cases) {
        CSpectraFlatnessModule module(c.settings);
        ASSERT_EQ(initialize(module), success);
        // Probing just outside and just inside both ends pins the band's limits to the bin:
        // outside them the band sees nothing but ones and stays at 1.
        for (const std::size_t bin : {c.firstBin - 1, c.firstBin, c.lastBin, c.lastBin + 1}) {
            Signal power(kBins, 1);
            power[bin] = 9;
            const bool inside = bin >= c.firstBin && bin <= c.lastBin;
            EXPECT_NEAR(outputFor(module, {power})[c.band], inside ? c.flatness : 1, 1e-6) << bin;
        }
    }
}

TEST(SpectraFlatness, RefusesBandsThatAreTooNarrowOrPastTheSpectrum) {
    // Fifteen half octaves above 125 Hz would end near 22627 Hz, past half of 44100. On a linear
    // scale, 300 bands are 26 Hz wide and 400 bands less than 20, against bins of about 21.5 Hz.
    const std::pair<SpectraFlatnessSettings, ESGStatus> cases[]{
        {{.num_bands = 0}, invalidArgument},
        {{.min_freq = 1}, invalidArgument},
        {{.min_freq = NAN}, invalidArgument},
        {{.num_bands = 15}, frequencyRangeRefused},
        {{.resolution = 0}, frequencyRangeRefused},
        {{.max_freq = 23000, .log_scaling = 0}, frequencyRangeRefused},
        {{.max_freq = 100, .log_scaling = 0}, invalidArgument},
        {{.num_bands = 300, .log_scaling = 0}, invalidArgument},
        {{.num_bands = 400, .log_scaling = 0}, invalidArgument},
    };
    for (const auto& [settings, status] : cases) {
        CSpectraFlatnessModule module(settings);
        EXPECT_EQ(initialize(module), status);
    }
    EXPECT_EQ(CSpectraFlatnessModule({}).initialize({}), incompatibleStream);
}

}  // namespace
}  // namespace test
