/*
 * Stands between the graph and one module: it initialises the module for a fixed stream, hands it
 * the blocks that match and throws when it reports an error. failed_ then holds blocks back from
 * that module, while later ones still go on to pushOutput().
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_node.h"

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {

CModuleNode::CModuleNode(CModuleInterface* module, const StreamSpec& stream)
    : module_(module), stream_(stream) {
    // Tested first, so a module is not initialised for a stream outside its input spec.
    if (!isStreamCompatible(stream, checkedInputSpec(module))) {
        throw SG_SpecError("Stream spec not compatible with module's input spec",
                           ESGStatus::streamMismatch, SpecField::incompatibleStream);
    }
    check(module_->initialize(stream),
          "Error reported from module during module's initialize routine");
}

void CModuleNode::process(ChannelBlock block, const StreamSpec& in) {
    if (!failed_) {
        if (!streamSpecEquals(in, stream_)) {
            // Set by hand because this failure does not come from the module and so bypasses
            // check().
            failed_ = true;
            throw SG_SpecError("Unexpected input spec", ESGStatus::streamMismatch,
                               SpecField::unexpectedStream);
        }
        check(module_->processInput(block), "Module error while calling processInput(...)");
    }
    pushOutput(block, in);
}

void CModuleNode::flush(const StreamSpec& in) {
    check(module_->flush(), "Module error while calling flush()");
    CProcessingNode::flush(in);
}

void CModuleNode::reset() {
    // Cleared before the call, so that check() can raise it again if the module's reset fails.
    failed_ = false;
    check(module_->reset(), "Module error while calling reset()");
    CProcessingNode::reset();
}

const CProcessingNode* CModuleNode::findModuleNode(const CModuleInterface& module) const {
    // Modules are told apart by address; when this is not the one, the base class carries on the
    // search.
    return &module == module_ ? this : CProcessingNode::findModuleNode(module);
}

void CModuleNode::check(ESGStatus status, const char* message) {
    if (status != ESGStatus::success) {
        failed_ = true;
        throw SG_ModuleError(message, status, module_);
    }
}

}  // namespace vovezove
