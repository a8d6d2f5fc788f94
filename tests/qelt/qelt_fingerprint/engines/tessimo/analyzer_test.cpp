/*
 * Checks the stages that turn frames into band shares, first one at a time and then joined in the
 * analyzer. The equalizer and the band measurement get small or constant inputs whose results can
 * be worked out by hand. The analyzer gets frames built from single DCT bins, so that each tone
 * falls into one known band. Its values are 15 shares of energy followed by 15 shares of
 * variation, and they exist only from the second counted frame on.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/analyzer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "support/signals.h"

namespace zpsdk::tessimo {
namespace {

using namespace test;
using testing::ElementsAre;

constexpr std::size_t kFrame = 32768;
constexpr std::size_t kBands = 15;

// A frame whose DCT has only this bin, at either rate.
Signal cosineOfBin(std::size_t bin, double amplitude) {
    Signal frame(kFrame);
    for (std::size_t i = 0; i < kFrame; ++i) {
        // With i + 1 in the phase, the samples at even i are exactly a DCT-II basis function of
        // half the length with the same bin number. At full length the phase is off by only half a
        // sample.
        const double angle = std::numbers::pi * static_cast<double>(bin * (i + 1)) / kFrame;
        frame[i] = static_cast<float>(amplitude * std::cos(angle));
    }
    return frame;
}

TEST(TessimoEqualizer, GivesEachSampleItsCentredRankUnlessTheFrameIsFlat) {
    HistogramEqualizer equalizer(4, 256);
    const auto equalized = [&](const Signal& frame) {
        Signal result(4);
        equalizer.equalize({std::span(frame).first(1), std::span(frame).last(3)}, result);
        return result;
    };
    // Each value is the share of samples at or below its bin, less the mean of these shares. The
    // shares are 1, 0.25, 0.75 and 0.75 with mean 0.6875, so 900 gives 0.3125. Over a range of 905
    // the 256 bins are about 3.5 wide, which is why 31 and 32 come out equal.
    EXPECT_THAT(equalized({900, -5, 31, 32}), ElementsAre(0.3125, -0.4375, 0.0625, 0.0625));
    // A range of 1 still counts as flat, and such a frame is passed on unchanged.
    EXPECT_THAT(equalized({7, 8, 7.5, 7}), ElementsAre(7, 8, 7.5, 7));
}

TEST(TessimoBands, ShareTheirEdgeBinsAndOnlyTheTopOneIsLifted) {
    constexpr float kBinWidthHz = 11025.0F / 65536;
    constexpr std::array kEdgeBins{0,    593,  1188, 1782, 2377,  3031,  3744,  4576,
                                   5468, 6419, 7548, 8797, 10223, 11888, 13790, 16049};
    Signal spectrum(kFrame / 2, 2);
    const TessimoFrameRecord record =
        measureBands(spectrum, kBinWidthHz, tessimo_config_create_default().bandList);
    ASSERT_EQ(record.size(), kBands);
    for (std::size_t band = 0; band < kBands; ++band) {
        // Every bin holds 2 and so adds 4. The + 1 counts both edges: band 0 has the 594 bins from
        // 0 to 593, and bin 593 counts again in band 1.
        EXPECT_EQ(record[band].energy, 4 * (kEdgeBins[band + 1] - kEdgeBins[band] + 1)) << band;
        EXPECT_EQ(record[band].rms, 2) << band;
    }

    liftTopBands(spectrum, kBinWidthHz);
    // The gain grows towards the upper edge, but both edge bins themselves keep their value.
    for (const auto& [bin, gain] : {std::pair{13790, 1.0},
                                    {14147, 1.0108},
                                    {15336, 1.074925},
                                    {15455, 1.18495},
                                    {16048, 1.63585},
                                    {16049, 1.0}}) {
        EXPECT_NEAR(spectrum[bin], 2 * gain, 1e-5) << bin;
    }
}

// A steady tone of amplitude 3 in band 1, and two whose amplitudes change by 6 and by 8.
TEST(TessimoAnalyzer, SharesOutTheEnergyAndTheVariationOfTones) {
    const Signal steady = cosineOfBin(900, 3);
    const std::array frames{mixed({steady, cosineOfBin(4000, 1), cosineOfBin(9500, 9)}),
                            mixed({steady, cosineOfBin(4000, 7), cosineOfBin(9500, 1)})};
    // Each term is the root mean square of a tone over the two counted frames: 3 for the steady
    // one, sqrt((1 + 49) / 2) = 5 and sqrt((81 + 1) / 2) = sqrt(41).
    const double amplitudes = 3 + 5 + std::sqrt(41);
    // A change is spread over the bins of its band, here 833 of them, so the wider upper band gets
    // a smaller figure per unit of change.
    const double middleChange = 6 / std::sqrt(4576 - 3744 + 1);
    const double upperChange = 8 / std::sqrt(10223 - 8797 + 1);
    std::array<double, 2 * kBands> expected{};
    expected[1] = 3 / amplitudes;
    expected[6] = 5 / amplitudes;
    expected[11] = std::sqrt(41) / amplitudes;
    expected[kBands + 6] = middleChange / (middleChange + upperChange);
    expected[kBands + 11] = upperChange / (middleChange + upperChange);

    for (const bool halfDctMode : {true, false}) {
        TessimoConfig config = tessimo_config_create_default();
        config.histogramBinCount = 0;
        config.halfDctMode = halfDctMode;
        // The first of the four frames is skipped and the last comes after the count is full. Both
        // hold only the steady tone, so counting either would lower the shares of the other two.
        config.frameOffset = 1;
        config.frameCount = 2;
        TessimoAnalyzer analyzer = tessimo_analyzer_create(config);
        tessimo_analyzer_process_frame(analyzer, {steady, {}});
        tessimo_analyzer_process_frame(analyzer, {frames[0], {}});
        EXPECT_TRUE(tessimo_analyzer_get_values(analyzer).empty());
        tessimo_analyzer_process_frame(analyzer, {frames[1], {}});
        tessimo_analyzer_process_frame(analyzer, {steady, {}});

        ASSERT_EQ(tessimo_analyzer_get_values(analyzer).size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(tessimo_analyzer_get_values(analyzer)[i] / 32768.0, expected[i], 0.015)
                << i;
        }
    }
}

TEST(TessimoAnalyzer, EqualFramesDoNotVaryAndEmptyOnesGiveNoValues) {
    Signal frame = noise(3s, 11025, 1000);
    frame.resize(kFrame);
    TessimoAnalyzer analyzer = tessimo_analyzer_create(tessimo_config_create_default());
    for (int count = 1; count <= 12; ++count) {
        tessimo_analyzer_process_frame(analyzer, {frame, {}});
        if (count >= 2) {
            ASSERT_EQ(tessimo_analyzer_get_values(analyzer).size(), 2 * kBands);
            // Without any change the variations sum to 0, so there is no total to divide by; the
            // shares must then be 0.
            EXPECT_EQ(std::ranges::max(tessimo_analyzer_get_values(analyzer).last(kBands)), 0)
                << count << " frames";
        }
    }

    // Drops the noise frames, so that the two silent ones are the only frames counted. They have
    // no energy to share out, and hence no values.
    tessimo_analyzer_reset(analyzer);
    std::ranges::fill(frame, 0);
    tessimo_analyzer_process_frame(analyzer, {frame, {}});
    tessimo_analyzer_process_frame(analyzer, {frame, {}});
    EXPECT_TRUE(tessimo_analyzer_get_values(analyzer).empty());
}

}  // namespace
}  // namespace zpsdk::tessimo
