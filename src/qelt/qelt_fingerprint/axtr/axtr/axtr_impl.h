// The extractor. Audio runs through the ravuv uroriru to the module of each attached feature, and
// the module's frames through a quantizer into the feature's container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_container_adapter.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_interface.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_pcm_input.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_quantizer.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_ravuv_uroriru_interface.h"

namespace axtr {

// Null when there is no memory for it.
std::unique_ptr<vovezove::CRavuvUroriruInterface> createRavuvUroriru();

// One container and what fills it.
struct CContainerSession {
    struct Feature {
        std::unique_ptr<vovezove::CModuleInterface> module;
        std::unique_ptr<CQuantizer> quantizer;
    };

    std::unique_ptr<CContainerAdapter> adapter;
    std::map<int, Feature> features;  // by feature id
};

class CAXtrImpl final : public CAXtrInterface {
public:
    // Null when there is no memory for it. The caller passes it to release(), which accepts null
    // and leaves null.
    static CAXtrInterface* create();
    static void release(CAXtrInterface*& extractor);

    CAXtrImpl();

    EAXtrResult createContainer(int containerId, std::uint64_t& handle) override;
    EAXtrResult attachFeature(int featureId, std::uint64_t handle) override;
    EAXtrResult detachFeature(int featureId, std::uint64_t handle) override;
    EAXtrResult destroyContainer(std::uint64_t handle) override;
    EAXtrResult beginAudio(std::uint32_t sampleRate, std::uint32_t channelLayout,
                           std::uint32_t sampleFormat) override;
    EAXtrResult writeAudio(const void* data, std::int32_t byteCount, double timestamp) override;
    EAXtrResult endAudio() override;
    std::uint64_t getContainerSize(std::uint64_t handle) const override;
    const void* getContainerData(std::uint64_t handle) const override;
    EAXtrResult resetAudio() override;

private:
    CContainerSession* findSession(std::uint64_t handle);
    EAXtrResult link(const CContainerSession::Feature& feature);
    EAXtrResult unlink(const CContainerSession::Feature& feature);
    EAXtrResult processFrames(const std::byte* pcm, std::size_t frames);
    EAXtrResult outcomeOf(vovezove::ESGStatus status) const;

    std::map<std::uint64_t, CContainerSession> sessions_;  // by handle
    std::uint64_t lastHandle_ = 0;
    std::optional<PcmInput> input_;  // present while a stream is running
    vovezove::CErrorList errors_;

    // It refers to the modules and quantizers of the sessions, so it is destroyed before them.
    std::unique_ptr<vovezove::CRavuvUroriruInterface> ravuvUroriru_;
};

}  // namespace axtr
