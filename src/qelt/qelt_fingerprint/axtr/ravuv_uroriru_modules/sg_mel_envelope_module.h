// The mel envelope: the energy in triangular bands spaced evenly on the mel scale, over fft_size
// squared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/audizzle/matrix_products.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct MelEnvelopeSettings {
    std::size_t fft_size = 4096;
    std::size_t zero_padding = 0;
    std::uint32_t window_mask = kAllWindowTypes;
    float window_param = 0;
    std::uint32_t channel_mask = kAllChannelConfigs;
    std::uint32_t min_sample_rate = 5512;
    std::uint32_t max_sample_rate = 96000;
    float overlap = 0;
    float min_freq = 20;          // Hz
    float max_freq = 20000;       // Hz
    std::uint32_t const_amp = 1;  // 0 divides a filter by its energy, not by its peak
    float mel_width = 1;          // at 1, a filter reaches to the centres of its neighbours
    std::int32_t num_bands = 50;
    bool only_front_channels = false;
};

// Initialising gives invalidArgument for a negative number of bands.
class CMelEnvelopeModule final : public CChannelwiseModule {
public:
    explicit CMelEnvelopeModule(const MelEnvelopeSettings& settings);

private:
    ESGStatus prepare(const StreamSpec& stream) override;
    void analyseChannel(std::size_t row, const float* power, std::span<float> energies) override;

    MelEnvelopeSettings settings_;
    audizzle::SparseMatrixMultiplier kernel_;
};

}  // namespace vovezove
