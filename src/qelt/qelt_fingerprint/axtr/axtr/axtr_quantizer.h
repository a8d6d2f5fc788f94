// The base of the quantizers. One listens to a module, splits its frames into feature channels,
// makes their values compact and stores each channel in a container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_container_adapter.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_feature_listener.h"

namespace axtr {

// A run of values in a module's frame, which a container holds as a feature of its own.
struct FeatureChannel {
    std::string name;  // for example "spectra_envelope_center"
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::size_t width = 0;   // values
    std::size_t offset = 0;  // values
    vovezove::FeatureSpec spec;
};

// Fills `channels` as the metadata describes them. Gives missingChannelDescription when it doesn't,
// and moduleError when the count and the names disagree.
EAXtrResult divideFeatureChannels(const char* moduleName, std::uint32_t major, std::uint32_t minor,
                                  const vovezove::FeatureSpec& spec,
                                  const vovezove::MetaData& metaData,
                                  std::vector<FeatureChannel>& channels);

// An announcement that doesn't add up, and anything that the container refuses, is thrown as an
// SG_BaseException with quantizerFailure.
class CQuantizer : public vovezove::CFeatureListener {
public:
    // May come only once between resets.
    void moduleReady(const char* name, std::uint32_t major, std::uint32_t minor,
                     const vovezove::MetaData* metaData,
                     const vovezove::FeatureSpec* spec) override;
    bool featureData(const char* name, std::uint32_t major, std::uint32_t minor,
                     const vovezove::MetaData* metaData, const vovezove::FeatureSpec* spec,
                     const void* buffer, std::size_t bytes) override;

    void reset() { ready_ = false; }

    virtual vovezove::ESGDataType getOutputType() const = 0;

    // Turns byteCount bytes of floats into as many values of the output type.
    virtual bool quantize(const float* in, std::size_t byteCount, void* out) const = 0;

protected:
    // The adapter must outlive the quantizer.
    explicit CQuantizer(CContainerAdapter* adapter) : adapter_(adapter) {}

private:
    bool storeChannel(const FeatureChannel& channel, const float* frames, std::size_t bytes,
                      std::size_t frameBytes);

    CContainerAdapter* adapter_;
    std::vector<FeatureChannel> channels_;
    std::vector<std::byte> output_;  // one channel of a batch, on its way to the container
    bool ready_ = false;
};

}  // namespace axtr
