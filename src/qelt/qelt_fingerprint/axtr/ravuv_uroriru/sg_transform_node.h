// The base of the nodes that work on the samples, and so must get the stream they were built for.
#pragma once

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_processing_node.h"

namespace vovezove {

class CTransformNode : public CProcessingNode {
public:
    void process(ChannelBlock block, const StreamSpec& in) final {
        if (block == nullptr) {
            throw SG_InvalidArgument("Null input pointer");
        }
        checkInput(in);
        transform(block, in);
    }

protected:
    explicit CTransformNode(const StreamSpec& input) : input_(input) {}

    // Throws SG_SpecError unless transform() can take a block like this.
    virtual void checkInput(const StreamSpec& in) const = 0;

    // Sends on any number of blocks.
    virtual void transform(ChannelBlock block, const StreamSpec& in) = 0;

    // For nodes that take shorter blocks than they were built for, but have no room for longer
    // ones.
    void checkFits(const StreamSpec& in) const {
        if (in.length > input_.length) {
            throw SG_SpecError("Mismatched input lengths", ESGStatus::streamMismatch,
                               SpecField::length);
        }
    }

    const StreamSpec& input() const { return input_; }

private:
    StreamSpec input_;
};

}  // namespace vovezove
