// Mixes any channel configuration to mono or stereo.
#pragma once

#include <cstddef>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_transform_node.h"

namespace vovezove {

class CRechannelNode final : public CTransformNode {
public:
    // Throws SG_InvalidArgument for any other target.
    CRechannelNode(const StreamSpec& input, ESGChannelConfig target);

    void outputSpec(StreamSpec& stream) const override;

private:
    void checkInput(const StreamSpec& in) const override;
    void transform(ChannelBlock block, const StreamSpec& in) override;
    void sumToMono(ChannelBlock block, std::size_t length);
    void sumToStereo(ChannelBlock block, std::size_t length);

    ESGChannelConfig target_;
    std::size_t inputChannels_ = 0;
    audizzle::Matrix rows_;
};

}  // namespace vovezove
