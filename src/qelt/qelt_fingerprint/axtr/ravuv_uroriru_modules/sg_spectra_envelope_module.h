// The spectral envelope: the energy below min_freq, in logarithmic bands aligned to 1 kHz up to
// max_freq, and above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct SpectraEnvelopeSettings {
    std::size_t fft_size = 2048;
    std::size_t zero_padding = 725;
    std::uint32_t window_mask = maskOf(ESGWindowType::hamming);
    float window_param = 0;
    std::uint32_t channel_mask = maskOf(ESGChannelConfig::mono);
    std::uint32_t min_sample_rate = 44100;
    std::uint32_t max_sample_rate = 44100;
    float overlap = 0;
    float min_freq = 125;            // Hz
    float max_freq = 8000;           // Hz
    float resolution_exponent = -1;  // a band is 2 to this power of octaves wide
    float scale_factor = 1.8588119e-06F;
};

// Initialising gives incompatibleStream for a stream that the settings don't describe, and
// frequencyRangeRefused unless every band has an edge between min_freq and max_freq, inside the
// spectrum.
class CSpectraEnvelopeModule final : public CChannelwiseModule {
public:
    explicit CSpectraEnvelopeModule(const SpectraEnvelopeSettings& settings);

private:
    // Where a band begins. The rest of the bin's energy belongs to the band below.
    struct Edge {
        std::size_t bin;
        float share;
    };

    ESGStatus prepare(const StreamSpec& stream) override;
    void analyseChannel(std::size_t row, const float* power, std::span<float> energies) override;

    bool placeEdges(float binWidthHz);
    bool addEdge(float position);

    SpectraEnvelopeSettings settings_;
    std::vector<Edge> edges_;
};

}  // namespace vovezove
