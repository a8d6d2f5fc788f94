// Nodes that hand on the very block they are given.
#pragma once

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_processing_node.h"

namespace vovezove {

// The root of a graph that holds no module.
class CPassNode : public CProcessingNode {
public:
    void outputSpec(StreamSpec& /*stream*/) const override {}
    void process(ChannelBlock block, const StreamSpec& in) override { pushOutput(block, in); }
};

// Stands in for a window node above modules that want no window: the slice as it is counts as
// windowed time.
class CNoWindowNode final : public CPassNode {
public:
    void outputSpec(StreamSpec& stream) const override {
        stream.domain = ESGInputDomain::windowedTime;
    }
};

}  // namespace vovezove
