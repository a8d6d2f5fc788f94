#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_chroma_module.h"

#include <cmath>
#include <numeric>
#include <stdexcept>

#include "run_module.h"

namespace test {
namespace {

using namespace testing;

constexpr std::uint32_t kRate = 5512;

Frame chromaOf(const Signal& audio, const ChromaSettings& settings = {}) {
    CChromaModule module(settings);
    return middleOf(framesOf(module, {audio}, kRate));
}

TEST(Chroma, APureToneWinsItsPitchClassInAnyOctave) {
    for (auto [hertz, bin] : {std::pair{261.63, 0U}, {329.63, 4U}, {440.0, 9U}, {1975.5, 11U}}) {
        const Frame chroma = chromaOf(tone(hertz, 3s, kRate));
        EXPECT_EQ(strongestOf(chroma), bin) << hertz << " Hz";
        EXPECT_NEAR(std::reduce(chroma.begin(), chroma.end()), 1, 1e-6);
    }
}

TEST(Chroma, AChordFillsItsThreeClassesHoweverItIsTuned) {
    for (const double cents : {-35, 0, 35}) {
        const auto note = [cents](double hertz) {
            return tone(hertz * std::exp2(cents / 1200), 3s, kRate, 0.2);
        };
        const Frame chroma = chromaOf(mixed({note(523.25), note(659.26), note(783.99)}));
        EXPECT_GT(chroma[0] + chroma[4] + chroma[7], 0.93) << cents << " cents";
    }
}

TEST(Chroma, FollowsTheSettingsOfItsBinsAndLevels) {
    const Signal loud = tone(440, 3s, kRate, 0.5);
    const Signal quiet = tone(440, 3s, kRate, 0.25);
    for (auto [usePower, ratio] : {std::pair{false, 2}, {true, 4}}) {
        const ChromaSettings raw{.use_power_spectrum = usePower, .normalize_chroma = false};
        EXPECT_NEAR(chromaOf(loud, raw)[9] / chromaOf(quiet, raw)[9], ratio, 1e-3);
    }
    EXPECT_EQ(strongestOf(chromaOf(loud, {.bins_per_chroma = 4})), 9U);
    EXPECT_EQ(strongestOf(chromaOf(loud, {.chroma_dim = 24})), 18U);
    EXPECT_THAT(chromaOf(loud, {.chroma_dim = 1}), ElementsAre(FloatEq(1)));
    EXPECT_THAT(chromaOf(silence(3s, kRate)), Each(0));
}

TEST(Chroma, KeepsChannelsAndFramesInOrderAcrossBatches) {
    CChromaModule module({.tuning_window_length = 6,
                          .tuning_window_hop = 2,
                          .channel_mask = maskOf(ESGChannelConfig::stereo)});
    const Signal a = tone(440, 2s, kRate);
    const Signal c = tone(261.63, 2s, kRate);
    const Frames frames = framesOf(module, {joined({a, c}), joined({c, a})}, kRate);
    for (std::size_t frame = 0; frame < 19; ++frame) {
        const std::span<const float> both = frames.at(frame);
        EXPECT_EQ(strongestOf(both.first(12)), frame < 10 ? 9U : 0U) << frame;
        EXPECT_EQ(strongestOf(both.last(12)), frame < 10 ? 0U : 9U) << frame;
    }
}

TEST(Chroma, DeliversAHopForEachFullWindowAndTheRestAtTheFlush) {
    CChromaModule module({});
    ASSERT_EQ(initialize(module), ESGStatus::success);
    const Channels block{Signal(1025, 1)};
    for (int count = 1; count <= 180; ++count) {
        EXPECT_EQ(outputFor(module, block).size(), count == 100 || count == 150 ? 50U * 12 : 0U);
    }
    for (const std::size_t frames : {80U, 0U}) {
        EXPECT_EQ(module.flush(), ESGStatus::success);
        EXPECT_EQ(takeOutput(module).size(), frames * 12);
    }
}

TEST(Chroma, RefusesSettingsThatCannotWork) {
    for (const ChromaSettings& settings : {ChromaSettings{.chroma_dim = 0},
                                           {.bins_per_chroma = 0},
                                           {.tuning_window_hop = 0},
                                           {.tuning_window_hop = 101}}) {
        EXPECT_EQ(validateChromaSettings(settings), ESGStatus::invalidArgument);
        EXPECT_THROW(CChromaModule{settings}, std::invalid_argument);
    }
}

}  // namespace
}  // namespace test
