// The base of the nodes that make up the processing graph, which is a tree with the caller's audio
// at its root and one feature module at each leaf.
#pragma once

#include <memory>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {

class CModuleInterface;

// A node takes blocks, transforms them and hands the result to each child in turn. It gets all its
// memory when it is built. An exception ends a call at once, so later children miss that block.
class CProcessingNode {
public:
    CProcessingNode() = default;
    CProcessingNode(const CProcessingNode&) = delete;
    CProcessingNode& operator=(const CProcessingNode&) = delete;
    virtual ~CProcessingNode() = default;

    // Turns the description of what arrives into that of what leaves.
    virtual void outputSpec(StreamSpec& stream) const = 0;

    // The block is only read, and only during the call.
    virtual void process(ChannelBlock block, const StreamSpec& in) = 0;

    // Passes on what this node and those below it still hold, at the end of the audio.
    virtual void flush(const StreamSpec& in);

    // Makes this node and those below it forget what they hold.
    virtual void reset();

    // True when no module depends on this node.
    virtual bool isPrunable() const;

    // The node at or below this one that feeds the module, or null.
    virtual const CProcessingNode* findModuleNode(const CModuleInterface& module) const;

    // The first form takes the child over. With the second, the caller keeps it alive.
    CProcessingNode& addChild(std::unique_ptr<CProcessingNode> node);
    CProcessingNode& addChild(CProcessingNode& node);

    // Removes the children that are prunable, but nothing further down.
    void prune();

    // Removes a node from wherever it stands below this one.
    void removeNode(const CProcessingNode* node);

protected:
    void pushOutput(ChannelBlock block, const StreamSpec& in);

private:
    struct Child {
        CProcessingNode* node;
        std::unique_ptr<CProcessingNode> owned;
    };

    void updateChildSpecs(const StreamSpec& in);

    std::vector<Child> children_;
    StreamSpec childSpec_;  // what was last sent to the children, who all get the same
};

}  // namespace vovezove
