// The base of every feature module, and all that the graph knows of one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_status.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {

// A module is initialised for one stream and then given its blocks one by one. Any call of
// processInput() or flush() may leave one batch of frames ready, which the caller reads with
// getOutput() and gives up with releaseOutput() before the next.
class CModuleInterface {
public:
    CModuleInterface() = default;
    CModuleInterface(const CModuleInterface&) = delete;
    CModuleInterface& operator=(const CModuleInterface&) = delete;
    virtual ~CModuleInterface() = default;

    // The module owns what these point to.
    virtual const char* getName() const = 0;
    virtual std::uint32_t getMajorVersion() const = 0;
    virtual std::uint32_t getMinorVersion() const = 0;
    virtual const InputSpec* getInputSpec() const = 0;
    virtual const OutputSpec* getOutputSpec() const = 0;
    virtual const FeatureSpec* getFeatureSpec() const = 0;
    virtual const MetaData* getMetaData() = 0;

    // The bytes that are ready; 0 when there are none.
    virtual std::size_t getOutputSize() const = 0;
    virtual ESGStatus releaseOutput() = 0;

    // Unless the last call of this one succeeded, the four below answer moduleNotInitialized.
    ESGStatus initialize(const StreamSpec& stream);

    // Each channel holds the stream's length in values, which other modules read too.
    ESGStatus processInput(ChannelBlock channels);

    // Copies getOutputSize() bytes.
    ESGStatus getOutput(void* destination);

    // Ends the stream.
    ESGStatus flush();

    // Forgets what is held. The module stays initialised.
    ESGStatus reset();

protected:
    virtual ESGStatus doInitialize(const StreamSpec& stream) = 0;
    virtual ESGStatus doProcessInput(ChannelBlock channels) = 0;
    virtual ESGStatus doGetOutput(void* destination) = 0;
    virtual ESGStatus doFlush() = 0;
    virtual ESGStatus doReset() = 0;

private:
    bool initialized_ = false;
};

}  // namespace vovezove
