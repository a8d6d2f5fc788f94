// Turns each packed spectrum into the squared magnitudes of its bins, from DC to Nyquist.
#pragma once

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_transform_node.h"

namespace vovezove {

class CPowerSpectrumNode final : public CTransformNode {
public:
    // Throws SG_InvalidArgument for a length below 2.
    explicit CPowerSpectrumNode(const StreamSpec& input);

    void outputSpec(StreamSpec& stream) const override;

private:
    void checkInput(const StreamSpec& in) const override;
    void transform(ChannelBlock block, const StreamSpec& in) override;

    audizzle::Matrix rows_;
};

}  // namespace vovezove
