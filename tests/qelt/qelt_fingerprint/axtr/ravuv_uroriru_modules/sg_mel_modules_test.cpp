// The mel envelope and the cepstral coefficients.

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mel_envelope_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mfcc_module.h"
#include "run_module.h"

namespace test {
namespace {

using namespace testing;

// Of the 50 bands from 20 to 20000 Hz.
double centreOfBand(std::size_t band) {
    return 720 * std::pow(20700 / 720.0, static_cast<double>(band + 1) / 51) - 700;
}

TEST(MelEnvelope, AToneWinsItsBandAndTheBandsShareItsEnergy) {
    CMelEnvelopeModule module({.window_mask = maskOf(ESGWindowType::hann)});
    const Frame both =
        middleOf(framesOf(module, {tone(centreOfBand(30), 0.5s), tone(centreOfBand(45), 0.5s)}));
    ASSERT_THAT(both, SizeIs(100));
    for (auto [row, band] :
         {std::pair{std::span(both).first(50), 30U}, {std::span(both).last(50), 45U}}) {
        EXPECT_EQ(strongestOf(row), band);

        // One side of the spectrum has half the mean square, of which the window leaves 3/8.
        EXPECT_NEAR(std::reduce(row.begin(), row.end()), 0.125 / 2 * 3 / 8, 3e-4);
    }
}

TEST(MelEnvelope, FiltersDividedByTheirEnergyGiveALevelSpectrumLevelBands) {
    CMelEnvelopeModule module({.const_amp = 0});
    ASSERT_EQ(initialize(module), ESGStatus::success);

    // A triangle's area is 3/2 of the area of its square.
    EXPECT_THAT(outputFor(module, {Signal(2049, 4096 * 4096)}), Each(FloatNear(1.5F, 0.03F)));
}

TEST(Mfcc, IsTheOrthonormalCosineTransformOfTheLogarithmicMelEnvelope) {
    const Channels audio{music(0.3s)};
    for (const std::uint32_t constantEnergy : {0, 1}) {
        CMfccModule mfcc({.constant_energy = constantEnergy, .window_mask = kHamming});
        CMelEnvelopeModule mel({.fft_size = 2048,
                                .zero_padding = 725,
                                .window_mask = kHamming,
                                .const_amp = 1 - constantEnergy});
        const Frame cepstrum = middleOf(framesOf(mfcc, audio));
        const Frame energies = middleOf(framesOf(mel, audio));
        ASSERT_THAT(cepstrum, SizeIs(25));
        for (int k = 0; k < 25; ++k) {
            double expected = 0;
            for (int n = 0; n < 50; ++n) {
                expected += std::log(energies[n] * 2048.0 * 2048) *
                            std::cos(std::numbers::pi * (n + 0.5) * k / 50);
            }
            EXPECT_NEAR(cepstrum[k], expected * std::sqrt((k == 0 ? 1 : 2) / 50.0), 1e-3) << k;
        }
    }
}

TEST(Mfcc, SilenceGivesFiniteCoefficients) {
    CMfccModule module({.num_mfccs = 50});
    const Frame cepstrum = middleOf(framesOf(module, {silence(0.2s)}));
    EXPECT_NEAR(cepstrum[0], std::sqrt(50) * std::log(std::numeric_limits<float>::min()), 1e-3);
    EXPECT_THAT(Frame(cepstrum.begin() + 1, cepstrum.end()), Each(FloatNear(0, 0.01F)));
}

TEST(Mfcc, RefusesSettingsThatCannotWork) {
    for (const MfccSettings& settings : {MfccSettings{.num_mfccs = 51},
                                         {.fft_size = 32},
                                         {.max_freq = 20},
                                         {.min_freq = -1},
                                         {.num_bands = 0, .num_mfccs = 0},
                                         {.width = 0}}) {
        EXPECT_EQ(constructorErrorOf<CMfccModule>(settings), ESGStatus::invalidArgument);
    }
}

}  // namespace
}  // namespace test
