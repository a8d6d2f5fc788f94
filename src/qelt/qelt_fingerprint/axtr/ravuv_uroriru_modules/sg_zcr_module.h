// The zero-crossing rate: changes of sign per sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct ZcrSettings {
    // Also the divisor of the rate, so it must not be 0.
    std::size_t frame_length = 4096;
    std::uint32_t window_mask = kAllWindowTypes;
    float window_param = 0;
    std::uint32_t channel_mask = kAllChannelConfigs;
    std::uint32_t min_sample_rate = 5512;
    std::uint32_t max_sample_rate = 96000;
    float overlap = 0;
    bool only_front_channels = true;
};

// Stateless from frame to frame, but prepare must come before the first frame, as it sets the
// shape of the output.
class CZcrModule final : public CChannelwiseModule {
public:
    explicit CZcrModule(const ZcrSettings& settings);

private:
    ESGStatus prepare(const StreamSpec& stream) override;
    // Only changes of sign within `samples` can count; one between two frames is not seen.
    void analyseChannel(std::size_t row, const float* samples, std::span<float> rate) override;
};

}  // namespace vovezove
