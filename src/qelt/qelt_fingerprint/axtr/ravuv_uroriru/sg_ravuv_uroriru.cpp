/*
 * Runs the work on the graph inside one wrapper that maps exceptions to statuses. Audio flows
 * after a successful initialize(); root_ and graphOutdated_ together decide whether processInput()
 * and flush() may run. input_ keeps the format of the last initialize() attempt, and those two
 * calls change just its length. The callback given to the linker cuts a module's branch out of the
 * running graph without a rebuild.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_ravuv_uroriru.h"

#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_graph_builder.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_startup.h"

namespace vovezove {
namespace {

// The root of the graph cuts the caller's audio into blocks of this many frames.
constexpr std::size_t kRootBlockFrames = 512;

// The body of an operation. An exception of ours gives its status, and any other
// otherException.
template <typename Operation>
ESGStatus catchingSgExceptions(const Operation& operation) noexcept {
    const platform::FloatModeGuard floatMode;
    try {
        return operation();
    } catch (const SG_BaseException& error) {
        return error.code();
    } catch (...) {
        return ESGStatus::otherException;
    }
}

}  // namespace

CRavuvUroriru::CRavuvUroriru()
    : linker_([this](const CFeatureBroadcaster& broadcaster) { removeFromGraph(broadcaster); }) {
    ensureSignalLibraryStarted();
}

ESGStatus CRavuvUroriru::addFeatureListener(CModuleInterface* module, CFeatureListener* listener,
                                            std::size_t bufferHint) {
    return catchingSgExceptions(
        [&] { return linker_.addFeatureListener(module, listener, bufferHint); });
}

ESGStatus CRavuvUroriru::removeFeatureListener(CModuleInterface* module) {
    return catchingSgExceptions([&] { return linker_.removeFeatureListener(module); });
}

ESGStatus CRavuvUroriru::detachListener(CFeatureListener* listener) {
    return catchingSgExceptions([&] { return linker_.detachListener(listener); });
}

ESGStatus CRavuvUroriru::initialize(ESGChannelConfig config, std::uint32_t sampleRate,
                                    CErrorList* errors) {
    if (errors == nullptr) {
        return ESGStatus::nullArgument;
    }
    // Set before the build, so that a throw leaves it set. With a graph for 44100 Hz, a failed
    // initialize() at 48000 Hz makes processInput() give streamMismatch until a build succeeds,
    // even one for 44100 Hz again. A failed rebuild for the same format leaves the flag as it was.
    if (config != input_.channelConfig || sampleRate != input_.sampleRate) {
        graphOutdated_ = true;
    }
    input_.channelConfig = config;
    input_.sampleRate = sampleRate;
    return catchingSgExceptions([&] {
        // The old graph lives until the new one is complete: if the build throws, root_ is not
        // assigned.
        root_ = buildProcessingGraph(config, sampleRate, kRootBlockFrames, linker_.broadcasters(),
                                     *errors);
        graphOutdated_ = false;
        return ESGStatus::success;
    });
}

ESGStatus CRavuvUroriru::processInput(ChannelBlock channels, std::size_t frames,
                                      CErrorList* errors) {
    if (errors == nullptr) {
        return ESGStatus::nullArgument;
    }
    if (const ESGStatus status = graphStatus(); status != ESGStatus::success) {
        return status;
    }
    input_.length = frames;
    return catchingSgExceptions([&] {
        try {
            root_->process(channels, input_);
            return ESGStatus::success;
        } catch (const SG_ModuleError& error) {
            // Noted here because the outer wrapper has no list; the rethrow lets it turn the error
            // into the result.
            errors->add(error.module(), error.moduleCode());
            throw;
        }
    });
}

ESGStatus CRavuvUroriru::flush() {
    if (const ESGStatus status = graphStatus(); status != ESGStatus::success) {
        return status;
    }
    input_.length = 0;
    return catchingSgExceptions([&] {
        root_->flush(input_);
        return ESGStatus::success;
    });
}

ESGStatus CRavuvUroriru::reset() {
    if (!root_) {
        return ESGStatus::wrongState;
    }
    return catchingSgExceptions([&] {
        root_->reset();
        return ESGStatus::success;
    });
}

ESGStatus CRavuvUroriru::graphStatus() const {
    // Comes first: a failed first build may have set graphOutdated_, but with no graph the answer
    // is wrongState.
    if (!root_) {
        return ESGStatus::wrongState;
    }
    return graphOutdated_ ? ESGStatus::streamMismatch : ESGStatus::success;
}

void CRavuvUroriru::removeFromGraph(const CModuleInterface& broadcaster) {
    if (root_) {
        // Taking out the node that feeds the module can leave its ancestors with nothing to feed.
        // prune() then removes such a branch directly under the root; a bare one deeper down stays
        // while a sibling still feeds a module.
        root_->removeNode(root_->findModuleNode(broadcaster));
        root_->prune();
    }
}

}  // namespace vovezove
