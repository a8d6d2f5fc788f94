// Inter-channel coherence: for pairs of speakers and each Bark band, a value from 0 for unrelated
// or silent signals to 1 for signals that differ only in level and phase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/matrix_products.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct BarkIccSettings {
    std::size_t fft_size = 4096;
    std::size_t zero_padding = 0;
    std::uint32_t window_mask = kAllWindowTypes;
    float window_param = 0;
    std::uint32_t min_sample_rate = 22050;
    std::uint32_t max_sample_rate = 96000;
    float overlap = 0;
};

// Stereo has one pair and 5.1 has six. Initialising gives unsupportedChannelConfig for any other
// configuration, and frequencyRangeRefused for a rate too low for any band.
class CBarkIccModule final : public CFeatureModule {
public:
    // Throws CModuleConstructorError: allocationFailure, or else moduleException.
    explicit CBarkIccModule(const BarkIccSettings& settings);

private:
    struct ChannelPair {
        std::size_t first;
        std::size_t second;
    };

    ESGStatus prepare(const StreamSpec& stream) override;
    void analyse(ChannelBlock block) override;

    void preparePairs(ESGChannelConfig config, std::size_t bands);
    void measure(const float* a, const float* b, std::span<float> coherence);

    audizzle::Matrix spectra_;   // the four products that are summed, each a packed spectrum
    audizzle::Matrix bandSums_;  // likewise, with a value for each band
    audizzle::SparseMatrixMultiplier kernel_;
    std::vector<ChannelPair> pairs_;
};

}  // namespace vovezove
