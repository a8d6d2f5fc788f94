// What receives the frames of a feature module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {

// The pointers are never null and hold for the call only. A listener may throw, but must not call
// the ravuv uroriru that is calling it.
class CFeatureListener {
public:
    virtual ~CFeatureListener() = default;

    // The module has been initialised, and its frames will have this form.
    virtual void moduleReady(const char* /*name*/, std::uint32_t /*major*/, std::uint32_t /*minor*/,
                             const MetaData* /*metaData*/, const FeatureSpec* /*spec*/) {}

    // A batch of whole frames, aligned for any data type. False refuses the batch, which is lost.
    virtual bool featureData(const char* name, std::uint32_t major, std::uint32_t minor,
                             const MetaData* metaData, const FeatureSpec* spec, const void* buffer,
                             std::size_t bytes) = 0;
};

}  // namespace vovezove
