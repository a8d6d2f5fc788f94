// The stereo image in three numbers: the RMS of left plus right, the RMS of left minus right, and
// the angle from 0 to pi whose cosine is the correlation of the two.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct MidSideSettings {
    std::size_t frame_length = 2048;
    std::uint32_t window_mask = kAllWindowTypes;
    float window_param = 0;
    std::uint32_t min_sample_rate = 5512;
    std::uint32_t max_sample_rate = 96000;
    float overlap = 0.5F;
};

class CMidSideModule final : public CFeatureModule {
public:
    explicit CMidSideModule(const MidSideSettings& settings);

private:
    ESGStatus prepare(const StreamSpec& stream) override;
    void analyse(ChannelBlock block) override;
};

}  // namespace vovezove
