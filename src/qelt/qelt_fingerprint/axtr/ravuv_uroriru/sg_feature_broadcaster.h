// Stands between the graph and a module: drives the module, gathers its frames and hands them to a
// listener in batches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_feature_listener.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"

namespace vovezove {

// A batch leaves when the buffer is full, when the module's next output would not fit, and at a
// flush. Without a listener, batches are dropped.
class CFeatureBroadcaster final : public CModuleInterface {
public:
    // The buffer holds bufferHint frames, or the module's largest output if that is more. Throws
    // SG_InvalidArgument for a null module.
    CFeatureBroadcaster(CModuleInterface* module, std::size_t bufferHint, bool ownsModule);

    void setListener(CFeatureListener* listener) { listener_ = listener; }

    const char* getName() const override { return module_->getName(); }
    std::uint32_t getMajorVersion() const override { return module_->getMajorVersion(); }
    std::uint32_t getMinorVersion() const override { return module_->getMinorVersion(); }
    const InputSpec* getInputSpec() const override { return module_->getInputSpec(); }
    const OutputSpec* getOutputSpec() const override { return module_->getOutputSpec(); }
    const FeatureSpec* getFeatureSpec() const override { return module_->getFeatureSpec(); }
    const MetaData* getMetaData() override { return module_->getMetaData(); }
    std::size_t getOutputSize() const override { return module_->getOutputSize(); }
    ESGStatus releaseOutput() override { return module_->releaseOutput(); }

private:
    ESGStatus doInitialize(const StreamSpec& stream) override;
    ESGStatus doProcessInput(ChannelBlock channels) override;
    ESGStatus doGetOutput(void* destination) override { return module_->getOutput(destination); }
    ESGStatus doFlush() override;
    ESGStatus doReset() override;

    ESGStatus allocateBuffer();
    void freeBuffer();
    void announce();
    ESGStatus copyOutput();
    bool deliver();

    CFeatureListener* listener_ = nullptr;
    CModuleInterface* module_;
    std::unique_ptr<CModuleInterface> ownedModule_;
    std::size_t bufferHint_;
    std::unique_ptr<std::byte[]> buffer_;
    std::size_t capacityBytes_ = 0;
    std::size_t filledBytes_ = 0;
};

}  // namespace vovezove
