/*
 * Carries blocks and calls depth-first through the tree. Before a block or a flush goes to the
 * children, the incoming description is run through outputSpec() afresh, so a node whose output
 * length varies must set the new length before it calls pushOutput(). Removal works on the same
 * child lists, and dropping an owned child destroys it with whatever it owns below.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_processing_node.h"

#include <algorithm>
#include <utility>

namespace vovezove {

void CProcessingNode::flush(const StreamSpec& in) {
    updateChildSpecs(in);
    for (const Child& child : children_) {
        child.node->flush(childSpec_);
    }
}

void CProcessingNode::reset() {
    for (const Child& child : children_) {
        child.node->reset();
    }
}

// True for a node with no children, since all_of holds on an empty list; a node that feeds a
// module has to override this to survive prune().
bool CProcessingNode::isPrunable() const {
    return std::ranges::all_of(children_, &CProcessingNode::isPrunable, &Child::node);
}

const CProcessingNode* CProcessingNode::findModuleNode(const CModuleInterface& module) const {
    for (const Child& child : children_) {
        if (const CProcessingNode* found = child.node->findModuleNode(module)) {
            return found;
        }
    }
    return nullptr;
}

CProcessingNode& CProcessingNode::addChild(std::unique_ptr<CProcessingNode> node) {
    // Listed before the ownership moves: if push_back throws, the parameter still owns the child
    // and frees it.
    CProcessingNode& child = addChild(*node);
    children_.back().owned = std::move(node);
    return child;
}

CProcessingNode& CProcessingNode::addChild(CProcessingNode& node) {
    children_.push_back({&node, nullptr});
    return node;
}

void CProcessingNode::prune() {
    std::erase_if(children_, [](const Child& child) { return child.node->isPrunable(); });
}

void CProcessingNode::removeNode(const CProcessingNode* node) {
    const auto found = std::ranges::find(children_, node, &Child::node);
    if (found != children_.end()) {
        children_.erase(found);
        return;
    }
    for (const Child& child : children_) {
        child.node->removeNode(node);
    }
}

void CProcessingNode::pushOutput(ChannelBlock block, const StreamSpec& in) {
    updateChildSpecs(in);
    for (const Child& child : children_) {
        child.node->process(block, childSpec_);
    }
}

void CProcessingNode::updateChildSpecs(const StreamSpec& in) {
    childSpec_ = in;
    outputSpec(childSpec_);
}

}  // namespace vovezove
