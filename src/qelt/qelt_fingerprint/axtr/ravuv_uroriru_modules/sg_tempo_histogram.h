// From an onset function to the salience of each beat period. Lags are in blocks.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_settings.h"

namespace vovezove {

class TempoHistogram {
public:
    // The settings must be valid.
    explicit TempoHistogram(const TempoSettings& settings);

    std::size_t size() const { return histogram_.size(); }

    // Takes acf_length values and overwrites them. The result has a value of at most 1 for each lag
    // from 0 on, and holds until the next call.
    std::span<const float> measure(std::span<float> onsets);

private:
    static constexpr std::size_t kMaxPeaks = 10;

    struct Peak {
        std::size_t lag;
        float value;
    };

    // From `begin` up to, but without, `end`.
    struct Lags {
        std::size_t begin;
        std::size_t end;
    };

    void autocorrelate(std::span<float> onsets);
    std::span<const float> correlationAt(Lags lags) const;
    std::span<Peak> findPeaks();
    float reinforceHarmonics(std::span<Peak> peaks) const;
    void vote(std::span<const Peak> peaks, float scale);
    void smooth();

    Lags beatLags_;  // where peaks are sought
    Lags barLags_;   // where the period of a group of beats is sought
    float firstWeight_;
    float weightStep_;
    audizzle::Array correlation_;
    std::array<Peak, kMaxPeaks> peaks_{};
    audizzle::Array histogram_;
    audizzle::Array smoothed_;
};

}  // namespace vovezove
