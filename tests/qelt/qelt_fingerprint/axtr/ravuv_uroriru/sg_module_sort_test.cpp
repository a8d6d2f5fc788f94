/*
 * Checks how modules are sorted into groups that can share one node of the graph: by sample rate,
 * by channel layout and by window. Each sort takes a set of modules and returns groups under the
 * key that was chosen for them. keysOf() turns that round into one key per module, in the order of
 * the inputs, so an expectation reads like the list of wishes above it.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_sort.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "probes.h"

namespace test {
namespace {

using testing::ElementsAre;

// The key of the group that each module lands in.
template <typename Sort>
auto keysOf(const std::vector<InputSpec>& inputs, Sort sort) {
    // A deque does not move its elements when it grows at the end, so the pointers in the set stay
    // valid.
    std::deque<EchoModule> modules;
    ModuleSet set;
    for (const InputSpec& input : inputs) {
        set.push_back(&modules.emplace_back(input));
    }
    const auto groups = sort(set);
    // A module that no group took keeps an empty key.
    std::vector<std::optional<typename decltype(groups)::key_type>> keys(set.size());
    for (const auto& [key, group] : groups) {
        for (CModuleInterface* module : group) {
            keys[std::ranges::find(set, module) - set.begin()] = key;
        }
    }
    return keys;
}

TEST(ModuleSort, PrefersTheInputRateThenTheMostSharedThenTheSimplestRatio) {
    const auto rates = [](std::uint32_t min, std::uint32_t max) {
        return atRates(slicesOf(64), min, max);
    };
    const auto from = [](std::uint32_t rate) {
        return [rate](const ModuleSet& set) { return sortBySampleRate({.sampleRate = rate}, set); };
    };
    // The second module accepts 44100 and so gets the audio unchanged, even though 48000 would
    // have suited it too.
    EXPECT_THAT(keysOf({rates(44100, 44100), rates(5512, 96000), rates(48000, 48000)}, from(44100)),
                ElementsAre(44100, 44100, 48000));
    // 22050 is one half of 44100, while 16000 would need 160/441.
    EXPECT_THAT(keysOf({rates(16000, 22050), rates(16000, 22050)}, from(44100)),
                ElementsAre(22050, 22050));
    // 16001 suits three of the four modules and so wins over 22050, which only the first accepts.
    // The third stops at 12000 and gets 11025, a quarter of the input.
    EXPECT_THAT(
        keysOf({rates(16001, 32000), rates(8000, 16001), rates(8000, 12000), rates(16001, 16001)},
               from(44100)),
        ElementsAre(16001, 16001, 11025, 16001));
    // An eighth of 44100 is 5512.5, and the key drops the fraction. From 48000 an eighth is 6000
    // exactly, at the upper limit.
    EXPECT_THAT(keysOf({rates(5512, 6000)}, from(44100)), ElementsAre(5512));
    EXPECT_THAT(keysOf({rates(5512, 6000)}, from(48000)), ElementsAre(6000));
}

TEST(ModuleSort, MixesDownNoFurtherThanNeededAndNeverUp) {
    using enum ESGChannelConfig;
    const std::vector inputs{withChannels(slicesOf(64), kAllChannelConfigs),
                             withChannels(slicesOf(64), maskOf(mono)),
                             withChannels(slicesOf(64), maskOf(stereo, surround51)),
                             withChannels(slicesOf(64), maskOf(mono, stereo))};
    const auto from = [](ESGChannelConfig config) {
        return [config](const ModuleSet& set) {
            return sortByChannelConfig({.channelConfig = config}, set);
        };
    };
    // Quad is kept where it is accepted. The third module gets stereo, not 5.1, which has more
    // channels than the input; the fourth gets stereo, not mono.
    EXPECT_THAT(keysOf(inputs, from(quad)), ElementsAre(quad, mono, stereo, stereo));
    // The third module accepts nothing as small as mono, so it ends up in no group.
    EXPECT_THAT(keysOf(inputs, from(mono)), ElementsAre(mono, mono, std::nullopt, mono));
}

TEST(ModuleSort, ChoosesTheWindowThatServesTheMostModules) {
    using enum ESGWindowType;
    const auto wants = [](std::uint32_t mask, float parameter = 0) {
        return InputSpec{.windowMask = mask, .windowParameter = parameter};
    };
    // Hann ignores its parameter, so 1 and 0 fall under one key. The third module also accepts no
    // window at all and gets that, although Hann would serve it too.
    EXPECT_THAT(
        keysOf({wants(maskOf(hann), 1), wants(maskOf(hann, hamming)), wants(maskOf(hann, none))},
               sortByWindow),
        ElementsAre(WindowKey{hann, 0}, WindowKey{hann, 0}, WindowKey{none, 0}));
    // The same window with two parameters makes two groups, as one window node cannot serve both.
    EXPECT_THAT(keysOf({wants(maskOf(kaiser), 9), wants(maskOf(kaiser, tukey), 8)}, sortByWindow),
                ElementsAre(WindowKey{kaiser, 9}, WindowKey{kaiser, 8}));
    // NaN is no usable parameter: the Kaiser wish goes unserved, while the other module falls back
    // to Hann, which needs none.
    EXPECT_THAT(
        keysOf({wants(maskOf(kaiser), NAN), wants(maskOf(gaussian, hann), NAN)}, sortByWindow),
        ElementsAre(std::nullopt, WindowKey{hann, 0}));
    EXPECT_EQ(failureOf([&] { keysOf({wants(0)}, sortByWindow); }), "5 Invalid window type mask");
}

}  // namespace
}  // namespace test
