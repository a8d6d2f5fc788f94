// Fills a FEX container, which knows three features by names of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_container_adapter.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_fex_container.h"

namespace axtr {

// Preparing gives featureNotAccepted for anything but the mono envelope, flatness and tempo, and
// alreadyPresent for one of them a second time.
class CFexContainerAdapter final : public CContainerAdapter {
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

    CFexContainer container_;
    std::map<std::string, std::string> featureNameMap_;  // a channel's name to the container's
};

}  // namespace axtr
