/*
 * Builds the tree of processing nodes that carries one input stream to all modules, with modules
 * of like needs sharing nodes. Modules pass from stage to stage in a fixed order: screening,
 * sample rate, slice, channel mix, then domain, with window and zero padding on the way out of the
 * time domain. Each stage extends a Branch, whose stream spec tells the next node what it will
 * receive. A module that can't be served goes to the error list and the others go on. At the end,
 * unused branches are pruned.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_graph_builder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "qelt/qelt_fingerprint/audizzle/rational_resampler.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_fourier_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_pass_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_power_spectrum_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_rechannel_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_resample_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_slicer_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_window_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_zero_pad_node.h"

namespace vovezove {
namespace {

// A resampler's filter grows with the terms of its ratio.
constexpr std::uint32_t kMaxResamplingFactor = 1000;

// How the error list reports a window that can't be made, by the field that was refused.
constexpr std::array kWindowRefusals{
    std::pair{SpecField::windowType, ESGStatus::windowTypeRefused},
    std::pair{SpecField::windowParameter, ESGStatus::windowParameterRefused},
};

// Fields other than the two in the table, such as length, give otherFailure.
ESGStatus windowRefusal(SpecField field) {
    const auto* found =
        std::ranges::find(kWindowRefusals, field, &decltype(kWindowRefusals)::value_type::first);
    return found != kWindowRefusals.end() ? found->second : ESGStatus::otherFailure;
}

// A node, and the stream that leaves it.
struct Branch {
    CProcessingNode* node;
    StreamSpec stream;

    // The parent takes ownership and the branch keeps a plain pointer, so a Branch is usable only
    // while the tree lives. The child's outputSpec edits a copy of the stream, which leaves this
    // branch unchanged for siblings to grow from.
    Branch pushNode(std::unique_ptr<CProcessingNode> child) const {
        Branch next{&node->addChild(std::move(child)), stream};
        next.node->outputSpec(next.stream);
        return next;
    }

    // The node is constructed from the stream as it stands before the node, so the settings need
    // to cover only what the node changes.
    template <typename Node, typename... Settings>
    Branch then(Settings... settings) const {
        return pushNode(std::make_unique<Node>(stream, settings...));
    }

    // Returns the same branch, without a new node, when the layout already matches.
    Branch mixedTo(ESGChannelConfig config) const {
        return config == stream.channelConfig ? *this : then<CRechannelNode>(config);
    }
};

// The error list's code for a module that no graph for this input could serve, or success.
ESGStatus screen(const CModuleInterface& module, ESGChannelConfig config) {
    const InputSpec* input = module.getInputSpec();
    if (input == nullptr) {
        return ESGStatus::missingInputSpec;
    }
    if (const ESGStatus status = validateInputSpec(*input); status != ESGStatus::success) {
        return toErrorListCode(status);
    }
    if (!chooseChannelConfig(config, *input)) {
        return ESGStatus::unsupportedChannelConfig;
    }
    return ESGStatus::success;
}

// Each stage groups the modules by one need, grows the branch by the node that meets it, and hands
// each group to the next stage.
class GraphBuilder {
public:
    explicit GraphBuilder(CErrorList& errors) : errors_(errors) {}

    std::unique_ptr<CProcessingNode> build(const StreamSpec& input, std::size_t blockSize,
                                           const ModuleSet& modules);

private:
    ModuleSet screened(const ModuleSet& modules, ESGChannelConfig config);
    void placeAtRate(const Branch& root, std::uint32_t rate, const ModuleSet& modules);
    void placeBySlice(const Branch& branch, const ModuleSet& modules);
    void placeByChannelConfig(const Branch& branch, const ModuleSet& modules);
    void placeModules(const Branch& branch, const ModuleSet& modules);
    void placeInNextDomain(const Branch& branch, const ModuleSet& modules);
    void placeByWindow(const Branch& branch, const ModuleSet& modules);
    void placeByZeroPadding(const Branch& branch, const ModuleSet& modules);
    void attach(const Branch& branch, CModuleInterface* module);
    std::unique_ptr<CProcessingNode> windowFor(const StreamSpec& stream, WindowKey key,
                                               const ModuleSet& modules);
    void refuse(const ModuleSet& modules, ESGStatus code);

    // The caller's list; it must outlive the builder.
    CErrorList& errors_;
};

std::unique_ptr<CProcessingNode> GraphBuilder::build(const StreamSpec& input, std::size_t blockSize,
                                                     const ModuleSet& modules) {
    // Has to come before the screening, which already adds entries.
    errors_.clear();
    const auto rateGroups = sortBySampleRate(input, screened(modules, input.channelConfig));

    // The root cuts the input into blocks of blockSize without overlap. The slicers for the
    // modules' own slice lengths come further down, after mixing and resampling.
    auto root = std::make_unique<CSlicerNode>(input, blockSize, 0.0F);
    Branch blocks{root.get(), input};
    root->outputSpec(blocks.stream);
    for (const auto& [rate, group] : rateGroups) {
        placeAtRate(blocks, rate, group);
    }

    // A branch may have been grown for modules that were all refused later, so pruning comes
    // before the root is tested. When nothing is left, a CPassNode takes the root's place and the
    // caller still gets a node.
    root->prune();
    if (root->isPrunable()) {
        return std::make_unique<CPassNode>();
    }
    return root;
}

ModuleSet GraphBuilder::screened(const ModuleSet& modules, ESGChannelConfig config) {
    ModuleSet passed;
    for (CModuleInterface* module : modules) {
        if (const ESGStatus code = screen(*module, config); code == ESGStatus::success) {
            passed.push_back(module);
        } else {
            errors_.add(module, code);
        }
    }
    return passed;
}

// In lowest terms, 44100 to 16000 Hz is 160/441, within the limit, while 44100 to 44101 Hz has no
// common factor and exceeds 1000. An input rate of 0 is refused with the same code.
void GraphBuilder::placeAtRate(const Branch& root, std::uint32_t rate, const ModuleSet& modules) {
    std::uint32_t up = 0;
    std::uint32_t down = 0;
    audizzle::RationalResampler::findRatio(root.stream.sampleRate, rate, up, down);
    if (root.stream.sampleRate == 0 || std::max(up, down) > kMaxResamplingFactor) {
        refuse(modules, ESGStatus::resamplingRatioTooLarge);
        return;
    }

    // When the modules agree on a mix, making it first leaves fewer channels to resample.
    const auto mixes = sortByChannelConfig(root.stream, modules);
    // With several mixes the channels stay as they are here, and placeByChannelConfig makes each
    // mix after slicing. When the mix was made here and the same one is chosen again there,
    // mixedTo adds nothing.
    Branch branch = mixes.size() == 1 ? root.mixedTo(mixes.begin()->first) : root;
    if (rate != root.stream.sampleRate) {
        branch = branch.then<CResampleNode>(up, down, root.stream.length);
    }
    placeBySlice(branch, modules);
}

// Modules with the same length and overlap share one slicer, since sortBySlice puts them in one
// group.
void GraphBuilder::placeBySlice(const Branch& branch, const ModuleSet& modules) {
    for (const auto& [slice, group] : sortBySlice(modules)) {
        placeByChannelConfig(branch.then<CSlicerNode>(slice.length, slice.overlapFraction), group);
    }
}

void GraphBuilder::placeByChannelConfig(const Branch& branch, const ModuleSet& modules) {
    for (const auto& [config, group] : sortByChannelConfig(branch.stream, modules)) {
        placeModules(branch.mixedTo(config), group);
    }
}

// Attaches the modules of the branch's domain, and takes the others further down.
void GraphBuilder::placeModules(const Branch& branch, const ModuleSet& modules) {
    // The modules left over are gathered over all domains and passed on in a single call, so they
    // share the nodes below. A Fourier module, for instance, first goes through the window stages
    // and is attached when a later call of this method sees a branch in its domain.
    ModuleSet remaining;
    for (const auto& [domain, group] : sortByDomain(modules)) {
        for (CModuleInterface* module : group) {
            if (domain == branch.stream.domain) {
                attach(branch, module);
            } else {
                remaining.push_back(module);
            }
        }
    }
    if (!remaining.empty()) {
        placeInNextDomain(branch, remaining);
    }
}

// Takes the branch one step along the chain from time to windowedTime to fourier to the power
// spectrum, and never back. A module whose domain hasn't been met by the end of the chain aborts
// the whole build with an exception, instead of getting an entry in the error list.
void GraphBuilder::placeInNextDomain(const Branch& branch, const ModuleSet& modules) {
    switch (branch.stream.domain) {
        case ESGInputDomain::time: placeByWindow(branch, modules); break;
        case ESGInputDomain::windowedTime:
            placeModules(branch.then<CFourierNode>(), modules);
            break;
        case ESGInputDomain::fourier:
            placeModules(branch.then<CPowerSpectrumNode>(), modules);
            break;
        default:
            throw SG_SpecError("Module not placed in graph", ESGStatus::graphNotBuildable,
                               SpecField::modulePlacement);
    }
}

void GraphBuilder::placeByWindow(const Branch& branch, const ModuleSet& modules) {
    // Starts with every module and loses those that appear in a window group. What remains had no
    // window to offer and is refused below.
    ModuleSet withoutWindow = modules;
    for (const auto& [key, group] : sortByWindow(modules)) {
        if (auto window = windowFor(branch.stream, key, group)) {
            placeByZeroPadding(branch.pushNode(std::move(window)), group);
        }
        // Runs even when windowFor gave null, because it has already refused the group; without
        // the erase those modules would be reported twice.
        for (CModuleInterface* module : group) {
            std::erase(withoutWindow, module);
        }
    }
    refuse(withoutWindow, ESGStatus::windowParameterRefused);
}

// Padding follows the window, so the window is made for the slice's own length and not for the
// padded one. A padding of 0 needs no node.
void GraphBuilder::placeByZeroPadding(const Branch& branch, const ModuleSet& modules) {
    for (const auto& [padding, group] : sortByZeroPadding(modules)) {
        placeModules(padding == 0 ? branch : branch.then<CZeroPadNode>(padding), group);
    }
}

// If the node's constructor throws, nothing has been added to the tree yet. The module's own code
// goes into the list, and the remaining modules are still attached.
void GraphBuilder::attach(const Branch& branch, CModuleInterface* module) {
    try {
        branch.node->addChild(std::make_unique<CModuleNode>(module, branch.stream));
    } catch (const SG_ModuleError& error) {
        errors_.add(error.module(), error.moduleCode());
    }
}

// Refuses the modules and gives null when there is no such window.
std::unique_ptr<CProcessingNode> GraphBuilder::windowFor(const StreamSpec& stream, WindowKey key,
                                                         const ModuleSet& modules) {
    if (key.type == ESGWindowType::none) {
        return std::make_unique<CNoWindowNode>();
    }
    try {
        // Only an SG_SpecError becomes a refusal; other exceptions leave the build.
        return std::make_unique<CWindowNode>(stream, key.type, key.parameter);
    } catch (const SG_SpecError& error) {
        refuse(modules, windowRefusal(error.fieldId()));
        return nullptr;
    }
}

void GraphBuilder::refuse(const ModuleSet& modules, ESGStatus code) {
    for (const CModuleInterface* module : modules) {
        errors_.add(module, code);
    }
}

}  // namespace

// Only the layout and the rate are set here; the other fields of the stream keep their defaults
// until the nodes' outputSpec calls change them.
std::unique_ptr<CProcessingNode> buildProcessingGraph(ESGChannelConfig config,
                                                      std::uint32_t sampleRate,
                                                      std::size_t blockSize,
                                                      const ModuleSet& modules,
                                                      CErrorList& errors) {
    return GraphBuilder(errors).build({.channelConfig = config, .sampleRate = sampleRate},
                                      blockSize, modules);
}

}  // namespace vovezove
