// Pitch candidates: the best peaks of the autocorrelation. A row holds num_peaks strengths, then as
// many frequencies in Hz, the best first and zeros where there are too few.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/fft.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

namespace vovezove {

struct AutocorrPeaksSettings {
    std::size_t frame_length = 4096;  // of the transform, of which half is zero padding
    std::uint32_t window_mask = maskOf(ESGWindowType::hann);
    float window_param = 0;
    std::uint32_t channel_mask = kAllChannelConfigs;
    std::uint32_t min_sample_rate = 5512;
    std::uint32_t max_sample_rate = 96000;
    float overlap = 0;
    std::int32_t num_peaks = 3;
    std::uint32_t norm_autocorr = 1;  // unless 0, divides by the autocorrelation of the window
    float min_freq = 60;              // Hz
    float max_freq = 600;             // Hz
    float octave_cost = 0.02F;        // the head start of a peak that is an octave higher
    bool only_front_channels = true;
};

class CAutocorrPeaksModule final : public CChannelwiseModule {
public:
    // Throws CModuleConstructorError: allocationFailure, or invalidArgument unless num_peaks > 0,
    // 0 <= min_freq < max_freq <= min_sample_rate / 2 and frame_length >= 2. What audizzle::FFT
    // throws passes through.
    explicit CAutocorrPeaksModule(const AutocorrPeaksSettings& settings);

private:
    struct Candidate {
        std::size_t lag;
        float merit;
    };

    ESGStatus prepare(const StreamSpec& stream) override;
    void analyseChannel(std::size_t row, const float* spectrum, std::span<float> peaks) override;

    std::size_t lagCount() const { return settings_.frame_length / 2 + 1; }
    void prepareNormaliser(const StreamSpec& stream);
    void autocorrelate(const audizzle::FFT& fft, const float* spectrum);
    void findCandidates();
    void pickPeaks(std::span<float> strengths, std::span<float> frequencies);

    AutocorrPeaksSettings settings_;
    audizzle::FFT fft_;
    audizzle::Array squared_;
    audizzle::Array correlation_;
    audizzle::Array normaliser_;  // empty when it is not wanted
    std::vector<Candidate> candidates_;
    float rate_ = 0;
    std::size_t minLag_ = 0;
    std::size_t maxLag_ = 0;
};

}  // namespace vovezove
