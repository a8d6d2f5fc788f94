// Multiplies each slice by a window.
#pragma once

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_transform_node.h"

namespace vovezove {

// Throws SG_SpecError for a type without a shape, and for a parameter or a length that the shape
// cannot have.
audizzle::Array makeWindow(ESGWindowType type, float parameter, std::size_t length);

class CWindowNode final : public CTransformNode {
public:
    // Throws as makeWindow does.
    CWindowNode(const StreamSpec& input, ESGWindowType type, float parameter);

    void outputSpec(StreamSpec& stream) const override;

private:
    void checkInput(const StreamSpec& in) const override;
    void transform(ChannelBlock block, const StreamSpec& in) override;

    ESGWindowType type_;
    float parameter_;
    audizzle::Array window_;
    audizzle::Matrix rows_;
};

}  // namespace vovezove
