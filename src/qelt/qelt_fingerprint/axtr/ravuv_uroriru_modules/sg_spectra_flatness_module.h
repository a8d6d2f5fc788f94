// Spectral flatness: for each band, the geometric mean of its power over the arithmetic mean. It is
// near 0 for a tone, and 1 for a level spectrum or silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct SpectraFlatnessSettings {
    std::size_t fft_size = 2048;
    std::size_t zero_padding = 725;
    std::uint32_t window_mask = maskOf(ESGWindowType::hamming);
    float window_param = 0;
    std::uint32_t channel_mask = maskOf(ESGChannelConfig::mono);
    std::uint32_t min_sample_rate = 44100;
    std::uint32_t max_sample_rate = 44100;
    float overlap = 0;
    float min_freq = 125;   // Hz
    float max_freq = 8000;  // Hz; for linear bands only
    float resolution = 2;   // bands to the octave; for logarithmic bands only
    std::size_t num_bands = 12;

    // 1 gives logarithmic bands and any other value linear ones. Unless it is 0, the bins of the
    // ninth band and above are averaged in groups first.
    std::uint32_t log_scaling = 1;
    bool only_front_channels = false;
};

// Initialising gives incompatibleStream for a stream that the settings don't describe,
// invalidArgument for a band of fewer than two bins, and frequencyRangeRefused for one that reaches
// past the spectrum.
class CSpectraFlatnessModule final : public CChannelwiseModule {
public:
    explicit CSpectraFlatnessModule(const SpectraFlatnessSettings& settings);

private:
    // Measured on `groups` values, each the mean of `groupSize` neighbouring bins.
    struct Band {
        std::size_t firstBin;
        std::size_t groupSize;
        std::size_t groups;
    };

    ESGStatus prepare(const StreamSpec& stream) override;
    void analyseChannel(std::size_t row, const float* power, std::span<float> flatness) override;

    ESGStatus placeLogarithmicBands(float rate);
    ESGStatus placeLinearBands(float rate);
    ESGStatus addBand(std::size_t firstBin, std::size_t lastBin);
    std::span<const float> valuesOf(const Band& band, const float* power);

    SpectraFlatnessSettings settings_;
    std::vector<Band> bands_;
    audizzle::Array groupMeans_;
};

}  // namespace vovezove
