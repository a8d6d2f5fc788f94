// Which speaker each channel of a configuration feeds.
#pragma once

#include <cstddef>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_status.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {

constexpr std::size_t kMaxChannels = 8;

// For a value that is no configuration the first throws SG_InvalidArgument and the second gives 0.
std::size_t channelCount(ESGChannelConfig config);
std::size_t channelCount(ESGChannelConfig config, std::nothrow_t) noexcept;

// ESGChannelPosition::none when the configuration has no such channel.
ESGChannelPosition positionAt(std::size_t index, ESGChannelConfig config);

// -1 when the configuration has no such speaker.
int indexOfPosition(ESGChannelPosition position, ESGChannelConfig config);

// In channel order.
std::vector<ESGChannelPosition> channelPositions(ESGChannelConfig config);

// Front left, front right and centre, as far as the configuration has them.
std::vector<ESGChannelPosition> frontPositions(ESGChannelConfig config);

// Appends the channel index of each position. One that the configuration lacks is skipped and makes
// the result positionNotInLayout.
ESGStatus positionsToIndices(ESGChannelConfig config, std::span<const ESGChannelPosition> positions,
                             std::vector<std::size_t>& indices);

// For example "front_left,front_right".
std::string joinPositionNames(std::span<const ESGChannelPosition> positions);

}  // namespace vovezove
