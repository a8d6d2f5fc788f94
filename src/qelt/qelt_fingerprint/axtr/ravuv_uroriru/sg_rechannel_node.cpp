/*
 * Sums the input channels into one or two rows, then scales the result by output channels over
 * input channels. For stereo, a channel that belongs to neither side goes to both at half
 * strength.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_rechannel_node.h"

#include "qelt/qelt_fingerprint/audizzle/vector_math.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {
namespace {

enum class Side { left, right, both };

Side sideOf(ESGChannelPosition position) {
    switch (position) {
        case ESGChannelPosition::frontLeft:
        case ESGChannelPosition::rearLeft:
        case ESGChannelPosition::sideLeft: return Side::left;
        case ESGChannelPosition::frontRight:
        case ESGChannelPosition::rearRight:
        case ESGChannelPosition::sideRight: return Side::right;
        // A position not listed above goes to both sides, so it is mixed in rather than lost.
        default: return Side::both;
    }
}

// Adds the channels of one side to the row, in channel order.
void addSide(float* row, Side side, ESGChannelConfig config, ChannelBlock block,
             std::size_t length) {
    for (std::size_t channel = 0; channel < channelCount(config); ++channel) {
        if (sideOf(positionAt(channel, config)) == side) {
            audizzle::add(row, block[channel], length);
        }
    }
}

}  // namespace

CRechannelNode::CRechannelNode(const StreamSpec& input, ESGChannelConfig target)
    : CTransformNode(input), target_(target) {
    if (channelCount(target) > 2) {
        throw SG_InvalidArgument("CRechannelNode can only rechannel to stereo or mono",
                                 ESGStatus::invalidChannelConfig);
    }
    inputChannels_ = channelCount(input.channelConfig);
    rows_ = audizzle::Matrix(channelCount(target), input.length);
}

void CRechannelNode::outputSpec(StreamSpec& stream) const {
    stream.channelConfig = target_;
}

void CRechannelNode::checkInput(const StreamSpec& in) const {
    checkLength(in, input());
    checkChannelConfig(in, input());
    checkFits(in);
}

void CRechannelNode::transform(ChannelBlock block, const StreamSpec& in) {
    if (target_ == ESGChannelConfig::mono) {
        sumToMono(block, in.length);
    } else {
        sumToStereo(block, in.length);
    }
    // Six channels to stereo give 2 / 6. With two left, two right and two shared channels all at
    // 1, a side sums to 2 + 2 * 0.5 = 3, which comes out as 1. To mono the gain is 1 / 6, a plain
    // average.
    const float gain = static_cast<float>(rows_.rows()) / static_cast<float>(inputChannels_);
    audizzle::scaleMatrix(rows_.data(), rows_.rows(), in.length, gain);
    pushOutput(rows_.data(), in);
}

void CRechannelNode::sumToMono(ChannelBlock block, std::size_t length) {
    audizzle::sumRows(rows_[0].data(), block, inputChannels_, length);
}

void CRechannelNode::sumToStereo(ChannelBlock block, std::size_t length) {
    float* left = rows_[0].data();
    float* right = rows_[1].data();
    const ESGChannelConfig config = input().channelConfig;

    // addSide() adds to what the row holds, so the last block has to be cleared first. The shared
    // channels are summed and halved before either side is added, as the 0.5 must not touch the
    // side channels, and the copy saves summing them twice.
    audizzle::zero(left, length);
    addSide(left, Side::both, config, block, length);
    audizzle::scale(left, length, 0.5F);
    audizzle::copy(right, left, length);

    addSide(left, Side::left, config, block, length);
    addSide(right, Side::right, config, block, length);
}

}  // namespace vovezove
