// Turns each slice into its packed spectrum, without scaling.
#pragma once

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/fft.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_transform_node.h"

namespace vovezove {

class CFourierNode final : public CTransformNode {
public:
    // Throws SG_InvalidArgument unless the length is a power of two.
    explicit CFourierNode(const StreamSpec& input);

    void outputSpec(StreamSpec& stream) const override;

private:
    void checkInput(const StreamSpec& in) const override;
    void transform(ChannelBlock block, const StreamSpec& in) override;

    audizzle::FFT fft_;
    audizzle::Matrix rows_;
};

}  // namespace vovezove
