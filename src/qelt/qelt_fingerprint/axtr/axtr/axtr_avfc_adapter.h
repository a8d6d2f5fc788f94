// Fills an AUID signature (docs/formats/auid.md) with one feature object for each feature channel.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "qelt/qelt_fingerprint/axtr/avfc/audio_sign_handler.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_container_adapter.h"

namespace axtr {

avfc::TypeIndex toFeatureObjectType(vovezove::ESGDataType type);

// Preparing gives unsupportedInput for values that no feature object holds, and alreadyPresent for
// a name that is taken. What the signature's handler throws passes through.
class CAvfcContainerAdapter final : public CContainerAdapter {
public:
    using StoreFunction = void (*)(CAudioSignHandler& handler, const std::string& featureName,
                                   const void* data, std::uint32_t bytesPerFrame,
                                   std::uint32_t frameCount);

    CAvfcContainerAdapter() { handler_.init(); }

    void* getContainer() override { return &handler_; }

private:
    EAXtrResult doPrepare(const char* featureName, std::uint32_t major, std::uint32_t minor,
                          const vovezove::MetaData* metaData,
                          const vovezove::FeatureSpec* spec) override;
    EAXtrResult doStore(const char* featureName, std::uint32_t major, std::uint32_t minor,
                        const void* data, std::uint32_t bytesPerFrame,
                        std::uint32_t frameCount) override;
    EAXtrResult doFinalize() override;
    std::uint64_t doGetDataSize() const override { return data_.size(); }
    const void* doGetData() const override { return data_.data(); }
    void doReset() override;

    std::map<std::string, StoreFunction> storeFunctions_;  // by feature name
    CAudioSignHandler handler_;
    std::string data_;
};

}  // namespace axtr
