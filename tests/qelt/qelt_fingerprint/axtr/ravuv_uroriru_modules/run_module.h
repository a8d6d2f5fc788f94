// Two ways to run a feature module: on audio through a real graph, or by hand on chosen blocks.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_ravuv_uroriru.h"
#include "support/signals.h"

namespace test {

using namespace vovezove;

using Frame = std::vector<float>;
using Frames = std::vector<Frame>;
using Channels = std::vector<Signal>;

constexpr std::uint32_t kHamming = maskOf(ESGWindowType::hamming);

inline std::vector<const float*> pointersTo(const Channels& channels) {
    std::vector<const float*> pointers(channels.size());
    std::ranges::transform(channels, pointers.begin(), [](const Signal& s) { return s.data(); });
    return pointers;
}

struct FrameCollector : CFeatureListener {
    bool featureData(const char*, std::uint32_t, std::uint32_t, const MetaData*,
                     const FeatureSpec* spec, const void* buffer, std::size_t bytes) override {
        const std::span values(static_cast<const float*>(buffer), bytes / sizeof(float));
        const std::size_t width = spec->bytesPerFrame / sizeof(float);
        for (std::size_t at = 0; at < values.size(); at += width) {
            frames.emplace_back(&values[at], &values[at] + width);
        }
        return true;
    }

    Frames frames;
};

// One, two or six channels.
inline Frames framesOf(CModuleInterface& module, const Channels& audio,
                       std::uint32_t rate = kCdRate) {
    const auto config = audio.size() == 6 ? ESGChannelConfig::surround51
                                          : static_cast<ESGChannelConfig>(audio.size());
    FrameCollector collector;
    CRavuvUroriru graph;
    CErrorList errors;
    EXPECT_EQ(graph.addFeatureListener(&module, &collector, 16), ESGStatus::success);
    EXPECT_EQ(graph.initialize(config, rate, &errors), ESGStatus::success);
    EXPECT_EQ(graph.processInput(pointersTo(audio).data(), audio[0].size(), &errors),
              ESGStatus::success);
    EXPECT_EQ(graph.flush(), ESGStatus::success);
    EXPECT_EQ(errors.size(), 0U);
    return collector.frames;
}

// The one furthest from the start and from the flush.
inline Frame middleOf(const Frames& frames) {
    return frames.at(frames.size() / 2);
}

inline std::size_t strongestOf(std::span<const float> values) {
    return static_cast<std::size_t>(std::ranges::max_element(values) - values.begin());
}

// A stream that the module accepts, with the first window and the fewest channels that it takes.
inline StreamSpec streamFor(const CModuleInterface& module) {
    const InputSpec& input = *module.getInputSpec();
    const auto lowestBit = [](std::uint32_t mask) { return 1U << std::countr_zero(mask); };
    return {
        .domain = input.domain,
        .windowType = static_cast<ESGWindowType>(lowestBit(input.windowMask)),
        .channelConfig = static_cast<ESGChannelConfig>(lowestBit(input.channelMask)),
        .length = input.length,
        .zeroPadding = input.zeroPadding,
        .sampleRate = std::clamp(kCdRate, input.minSampleRate, input.maxSampleRate),
        .overlapFraction = input.overlapFraction,
    };
}

inline ESGStatus initialize(CModuleInterface& module) {
    return module.initialize(streamFor(module));
}

// Reads and releases whatever is ready.
inline Frame takeOutput(CModuleInterface& module) {
    Frame values(module.getOutputSize() / sizeof(float));
    if (!values.empty()) {
        EXPECT_EQ(module.getOutput(values.data()), ESGStatus::success);
        EXPECT_EQ(module.releaseOutput(), ESGStatus::success);
    }
    return values;
}

inline Frame outputFor(CModuleInterface& module, const Channels& block) {
    EXPECT_EQ(module.processInput(pointersTo(block).data()), ESGStatus::success);
    return takeOutput(module);
}

template <typename Module, typename Settings>
std::optional<ESGStatus> constructorErrorOf(const Settings& settings) {
    try {
        const Module module(settings);
        return std::nullopt;
    } catch (const CModuleConstructorError& error) {
        return error.code();
    }
}

}  // namespace test
