// The reverberant energy in each Bark band. Each bin learns how slowly its energy can die away, and
// the direct sound of the recent frames, so decayed, predicts the reverberation in the present one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/matrix_products.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_circular_buffer.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct ReverbTraitsSettings {
    std::size_t fft_size = 512;
    std::size_t zero_padding = 0;
    std::uint32_t window_mask = maskOf(ESGWindowType::hamming);
    float window_param = 0;
    std::uint32_t channel_mask = kAllChannelConfigs;
    std::uint32_t min_sample_rate = 1;
    std::uint32_t max_sample_rate = 96000;
    float overlap = 0.5F;
    std::size_t waterfall_depth = 50;         // past frames kept
    float max_adjacent_bin_ratio = 0.1F;      // the limit of a decay ratio
    float reverb_smoothing_factor = 0.5F;     // the weight of the old decay ratio
    float reverb_estimation_bias = 1.00001F;  // a decay ratio rises by this factor at most,
    float reverb_estimation_epsilon = 1e-5F;  // plus this amount
    float max_freq = 10000;                   // Hz
    float max_reverb_gain = 0.6838F;          // the limit of the reverberant share
    float gain_smoothing_factor = 0.5F;       // the weight of the old gains
};

class CReverbTraitsModule final : public CChannelwiseModule {
public:
    explicit CReverbTraitsModule(const ReverbTraitsSettings& settings);

private:
    // What one channel has learnt. Every row has a value for each bin.
    struct History {
        History(std::size_t depth, std::size_t bins);

        audizzle::Matrix waterfall;  // row k: the share of energy that is left after k + 1 frames
        CCircularBuffer spectra;
        CCircularBuffer directEnergies;
        audizzle::Array reverbGain;
        audizzle::Array directGain;
        bool starting = true;  // no frame seen since the start of the stream or a reset
    };

    ESGStatus prepare(const StreamSpec& stream) override;
    void analyseChannel(std::size_t row, const float* power, std::span<float> energies) override;
    void forget() override;

    void learnDecay(History& history, const float* power) const;
    void predictReverb(const History& history);
    void updateGains(History& history, const float* power) const;
    void splitEnergy(const History& history, const float* power);

    ReverbTraitsSettings settings_;
    audizzle::SparseMatrixMultiplier kernel_;
    std::vector<History> histories_;
    audizzle::Array reverb_;  // for each bin, the energy predicted, and then that which is reported
    audizzle::Array direct_;
};

}  // namespace vovezove
