// Fills a CHR container from one channel of a chromagram.
#pragma once

#include <cstdint>
#include <string>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_chroma_container.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_container_adapter.h"

namespace axtr {

// Preparing gives featureNotAccepted for a second feature, for values that are not signed 16-bit
// and for metadata that lacks the settings of a chromagram.
class CChromaContainerAdapter final : public CContainerAdapter {
public:
    void* getContainer() override { return &container_; }

private:
    EAXtrResult doPrepare(const char* featureName, std::uint32_t major, std::uint32_t minor,
                          const vovezove::MetaData* metaData,
                          const vovezove::FeatureSpec* spec) override;
    EAXtrResult doStore(const char* featureName, std::uint32_t major, std::uint32_t minor,
                        const void* data, std::uint32_t bytesPerFrame,
                        std::uint32_t frameCount) override;
    EAXtrResult doFinalize() override { return container_.serialize(); }
    std::uint64_t doGetDataSize() const override { return container_.getDataSize(); }
    const void* doGetData() const override { return container_.getData(); }
    void doReset() override;

    std::string featureName_;  // empty until one is prepared
    CChromaContainer container_;
};

}  // namespace axtr
