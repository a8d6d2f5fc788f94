// Mel-frequency cepstral coefficients: the orthonormal DCT-II of the log energies in mel bands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/matrix_products.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct MfccSettings {
    std::size_t num_bands = 50;
    std::size_t num_mfccs = 25;
    float min_freq = 20;                // Hz
    float max_freq = 20000;             // Hz
    float width = 1;                    // at 1, a filter reaches to the centres of its neighbours
    std::uint32_t constant_energy = 0;  // 1 divides a filter by its energy, not by its peak
    std::uint32_t window_mask = kAllWindowTypes;
    float window_param = 0;
    std::uint32_t channel_mask = kAllChannelConfigs;
    std::size_t fft_size = 2048;
    std::size_t zero_padding = 725;
    std::uint32_t min_sample_rate = 44100;
    std::uint32_t max_sample_rate = 48000;
    float overlap = 0;
};

class CMfccModule final : public CChannelwiseModule {
public:
    // Throws CModuleConstructorError: allocationFailure, or invalidArgument unless num_mfccs <=
    // num_bands <= fft_size, 0 <= min_freq < max_freq, and num_bands and width are above 0.
    explicit CMfccModule(const MfccSettings& settings);

private:
    ESGStatus prepare(const StreamSpec& stream) override;
    void analyseChannel(std::size_t row, const float* power, std::span<float> cepstrum) override;

    MfccSettings settings_;
    audizzle::Matrix dct_;  // only the rows of the coefficients that are kept
    audizzle::Array energies_;
    audizzle::SparseMatrixMultiplier kernel_;
};

}  // namespace vovezove
