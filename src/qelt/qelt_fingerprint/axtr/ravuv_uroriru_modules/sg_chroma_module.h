// The chromagram: the strength of each pitch class, from C up, aligned to the tuning of the music.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/matrix_products.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct ChromaSettings {
    std::size_t chroma_dim = 12;             // pitch classes
    std::size_t bins_per_chroma = 3;         // untuned bins summed into each
    std::size_t tuning_window_length = 100;  // frames over which the tuning is estimated
    std::size_t tuning_window_hop = 50;      // frames delivered for each estimate
    bool use_power_spectrum = false;         // otherwise magnitudes
    bool normalize_chroma = true;            // every row sums to 1, unless it is silent
    std::uint32_t window_mask = maskOf(ESGWindowType::hann);
    float window_param = 0;
    std::uint32_t channel_mask = maskOf(ESGChannelConfig::mono);
    std::size_t fft_size = 2048;
    std::size_t zero_padding = 0;
    std::uint32_t min_sample_rate = 5512;
    std::uint32_t max_sample_rate = 6000;
    float overlap = 0.5F;
};

// invalidArgument without pitch classes or bins, and for a hop of 0 or longer than the window.
ESGStatus validateChromaSettings(const ChromaSettings& settings);

// Every spectrum gives one frame, but late: a hop of frames each time the tuning window is full,
// and the rest at the flush.
class CChromaModule final : public CFeatureModule {
public:
    // Throws std::invalid_argument for settings that are not valid.
    explicit CChromaModule(const ChromaSettings& settings);

private:
    ESGStatus prepare(const StreamSpec& stream) override;
    bool canTakeBlock() const override;
    void analyse(ChannelBlock block) override;
    ESGStatus doFlush() override;
    void forget() override { heldFrames_ = 0; }

    std::size_t untunedBins() const { return settings_.chroma_dim * settings_.bins_per_chroma; }
    void foldOctaves(const float* power, std::span<float> untuned);
    void deliver(std::size_t frames);
    float estimateTuning();
    void sumPitchClasses(std::span<const float> untuned, float tuning,
                         std::span<float> chroma) const;

    ChromaSettings settings_;
    audizzle::SparseMatrixMultiplier kernel_;
    audizzle::Array magnitudes_;
    audizzle::Array logSpectrum_;
    std::vector<std::size_t> peaks_;
    audizzle::Matrix untuned_;  // the tuning window: frame after frame, a row for each channel
    std::size_t heldFrames_ = 0;
};

}  // namespace vovezove
