/*
 * Answers questions about channel layouts from one constant table that lists, for each
 * configuration, the speakers in channel order. The lookups go through placesOf, which yields a
 * row padded with none, or an empty span for an unknown configuration. Because of that padding the
 * channel count need not be stored: it is the index of the first none.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"

#include <algorithm>
#include <array>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"

namespace vovezove {
namespace {

using enum ESGChannelPosition;

// Places that the configuration doesn't use hold none, and they must follow the used ones, since
// channelCount stops at the first none.
struct ChannelLayout {
    ESGChannelConfig config;
    std::array<ESGChannelPosition, kMaxChannels> positions;
};

constexpr ChannelLayout layout(ESGChannelConfig config,
                               std::initializer_list<ESGChannelPosition> positions) {
    ChannelLayout result{config, {}};
    // Value-initialisation gives the places the enumerator value 0, so this fill is what makes the
    // unused ones none, whatever value none has.
    result.positions.fill(none);
    std::ranges::copy(positions, result.positions.begin());
    return result;
}

// The order within a row is the channel order of the samples, so moving an entry changes which
// channel every index lookup returns. Each row must name at least one speaker, as a count of 0
// stands for an unknown configuration.
constexpr std::array channelLayoutMap = {
    layout(ESGChannelConfig::mono, {center}),
    layout(ESGChannelConfig::stereo, {frontLeft, frontRight}),
    layout(ESGChannelConfig::lcr, {frontLeft, frontRight, center}),
    layout(ESGChannelConfig::quad, {frontLeft, frontRight, rearLeft, rearRight}),
    layout(ESGChannelConfig::lcrs, {sideLeft, sideRight, center, rearCenter}),
    layout(ESGChannelConfig::surround50, {frontLeft, frontRight, center, rearLeft, rearRight}),
    layout(ESGChannelConfig::surround51,
           {frontLeft, frontRight, center, subWoofer, rearLeft, rearRight}),
    layout(ESGChannelConfig::surround60,
           {frontLeft, frontRight, center, rearLeft, rearRight, rearCenter}),
    layout(ESGChannelConfig::surround61,
           {frontLeft, frontRight, center, subWoofer, rearLeft, rearRight, rearCenter}),
    layout(ESGChannelConfig::surround70,
           {frontLeft, frontRight, center, rearLeft, rearRight, sideLeft, sideRight}),
    layout(ESGChannelConfig::surround71,
           {frontLeft, frontRight, center, subWoofer, rearLeft, rearRight, sideLeft, sideRight}),
};

// All eight places, the unused ones included; empty for a value that is no configuration.
std::span<const ESGChannelPosition> placesOf(ESGChannelConfig config) {
    const auto found = std::ranges::find(channelLayoutMap, config, &ChannelLayout::config);
    if (found == channelLayoutMap.end()) {
        return {};
    }
    // The span points into the constant table, so it stays valid after the return.
    return found->positions;
}

}  // namespace

std::size_t channelCount(ESGChannelConfig config) {
    const std::size_t count = channelCount(config, std::nothrow);
    if (count == 0) {
        throw SG_InvalidArgument("Invalid input channel configuration",
                                 ESGStatus::invalidChannelConfig);
    }
    return count;
}

// For surround51 the first none is at index 6, which gives 6. surround71 has no none at all, so
// the search ends at the end of the row and gives 8. An empty span gives 0.
std::size_t channelCount(ESGChannelConfig config, std::nothrow_t) noexcept {
    const auto places = placesOf(config);
    return static_cast<std::size_t>(std::ranges::find(places, none) - places.begin());
}

// The size test covers both an index of 8 or more and an unknown configuration, whose span is
// empty.
ESGChannelPosition positionAt(std::size_t index, ESGChannelConfig config) {
    const auto places = placesOf(config);
    return index < places.size() ? places[index] : none;
}

int indexOfPosition(ESGChannelPosition position, ESGChannelConfig config) {
    const auto places = placesOf(config);
    const auto found = std::ranges::find(places, position);
    return found == places.end() ? -1 : static_cast<int>(found - places.begin());
}

std::vector<ESGChannelPosition> channelPositions(ESGChannelConfig config) {
    const auto used = placesOf(config).first(channelCount(config, std::nothrow));
    return {used.begin(), used.end()};
}

// The result follows the order of this loop, not that of the table. For lcrs it holds center
// alone, because that layout has side speakers in place of front ones.
std::vector<ESGChannelPosition> frontPositions(ESGChannelConfig config) {
    std::vector<ESGChannelPosition> positions;
    for (const ESGChannelPosition position : {frontLeft, frontRight, center}) {
        if (indexOfPosition(position, config) >= 0) {
            positions.push_back(position);
        }
    }
    return positions;
}

// The indices are appended to what the vector already holds, and the loop goes on after a missing
// position. For surround50, center and subWoofer append just 2 and give positionNotInLayout.
ESGStatus positionsToIndices(ESGChannelConfig config, std::span<const ESGChannelPosition> positions,
                             std::vector<std::size_t>& indices) {
    ESGStatus status = ESGStatus::success;
    for (const ESGChannelPosition position : positions) {
        if (const int index = indexOfPosition(position, config); index >= 0) {
            indices.push_back(static_cast<std::size_t>(index));
        } else {
            status = ESGStatus::positionNotInLayout;
        }
    }
    return status;
}

std::string joinPositionNames(std::span<const ESGChannelPosition> positions) {
    std::string names;
    for (const ESGChannelPosition position : positions) {
        if (!names.empty()) {
            names += ',';
        }
        names += channelPositionName(position);
    }
    return names;
}

}  // namespace vovezove
