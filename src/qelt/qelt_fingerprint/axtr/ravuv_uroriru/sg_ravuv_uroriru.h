// The facade: holds the links and the graph, and turns every failure below it into a status.
#pragma once

#include <memory>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_listener_linker.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_processing_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_ravuv_uroriru_interface.h"

namespace vovezove {

// Modules and listeners run under a platform::FloatModeGuard. The destructor calls neither.
class CRavuvUroriru final : public CRavuvUroriruInterface {
public:
    CRavuvUroriru();
    CRavuvUroriru(const CRavuvUroriru&) = delete;
    CRavuvUroriru& operator=(const CRavuvUroriru&) = delete;

    ESGStatus addFeatureListener(CModuleInterface* module, CFeatureListener* listener,
                                 std::size_t bufferHint) override;
    ESGStatus removeFeatureListener(CModuleInterface* module) override;
    ESGStatus detachListener(CFeatureListener* listener) override;
    ESGStatus initialize(ESGChannelConfig config, std::uint32_t sampleRate,
                         CErrorList* errors) override;
    ESGStatus processInput(ChannelBlock channels, std::size_t frames, CErrorList* errors) override;
    ESGStatus flush() override;
    ESGStatus reset() override;

private:
    ESGStatus graphStatus() const;  // success when the graph can take audio
    void removeFromGraph(const CModuleInterface& broadcaster);

    CModuleListenerLinker linker_;
    StreamSpec input_;
    std::unique_ptr<CProcessingNode> root_;

    // A build for another format has failed, and may have left modules set up for that format. The
    // old graph must not feed them.
    bool graphOutdated_ = false;
};

}  // namespace vovezove
