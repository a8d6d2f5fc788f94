#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_zero_pad_node.h"

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {

CZeroPadNode::CZeroPadNode(const StreamSpec& input, std::size_t padding)
    : CTransformNode(input),
      padding_(padding),
      rows_(channelCount(input.channelConfig), input.length + padding) {}

void CZeroPadNode::outputSpec(StreamSpec& stream) const {
    stream.length = rows_.cols();
    stream.zeroPadding = padding_;
}

void CZeroPadNode::checkInput(const StreamSpec& in) const {
    checkChannelConfig(in, input());
    checkFits(in);
}

// The ends of the rows are never written, and so stay zero.
void CZeroPadNode::transform(ChannelBlock block, const StreamSpec& in) {
    audizzle::copyMatrix(rows_.data(), block, rows_.rows(), in.length);
    pushOutput(rows_.data(), in);
}

}  // namespace vovezove
