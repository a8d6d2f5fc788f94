// A leaf of the graph: feeds one module and turns its failures into SG_ModuleError.
#pragma once

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_processing_node.h"

namespace vovezove {

// After a failure the module gets no more blocks until reset().
class CModuleNode final : public CProcessingNode {
public:
    // Initialises the module, which must outlive the node's use. Throws SG_SpecError when the
    // module does not accept the stream.
    CModuleNode(CModuleInterface* module, const StreamSpec& stream);

    void outputSpec(StreamSpec& /*stream*/) const override {}
    void process(ChannelBlock block, const StreamSpec& in) override;
    void flush(const StreamSpec& in) override;
    void reset() override;
    bool isPrunable() const override { return false; }
    const CProcessingNode* findModuleNode(const CModuleInterface& module) const override;

private:
    void check(ESGStatus status, const char* message);

    CModuleInterface* module_;
    StreamSpec stream_;
    bool failed_ = false;
};

}  // namespace vovezove
