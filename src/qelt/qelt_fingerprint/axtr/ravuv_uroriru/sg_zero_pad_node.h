// Appends zeros to each slice.
#pragma once

#include <cstddef>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_transform_node.h"

namespace vovezove {

class CZeroPadNode final : public CTransformNode {
public:
    CZeroPadNode(const StreamSpec& input, std::size_t padding);

    void outputSpec(StreamSpec& stream) const override;

private:
    void checkInput(const StreamSpec& in) const override;
    void transform(ChannelBlock block, const StreamSpec& in) override;

    std::size_t padding_;
    audizzle::Matrix rows_;
};

}  // namespace vovezove
