// The tempo histogram: how strongly mono audio repeats at each beat period. Value k of a frame
// stands for a period of k blocks.
#pragma once

#include <cstddef>
#include <span>

#include "platform/envelope_bank.h"
#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_histogram.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_settings.h"

namespace vovezove {

// The first frame comes after acf_length blocks, and a flush adds none. Initialising forgets
// nothing. A reset forgets the audio but not the last frame, with which smoothing blends the next.
class CTempoModule final : public CFeatureModule {
public:
    // Throws CInvalidSettings for settings that are not valid, and for any other failure a
    // CModuleConstructorError with moduleException.
    explicit CTempoModule(const TempoSettings& settings);

private:
    ESGStatus prepare(const StreamSpec& stream) override;
    void analyse(ChannelBlock block) override;
    void forget() override;

    void appendEnvelopes(const float* samples);
    void addOnsetsOf(std::span<const float> envelope);
    void blendIntoOutput(std::span<const float> histogram);
    void dropOldestBlocks();

    TempoSettings settings_;
    platform::EnvelopeBank bands_;
    TempoHistogram histogram_;
    audizzle::Matrix envelopes_;  // a row for each band and one for their sum; a column per block
    std::size_t heldBlocks_ = 0;
    audizzle::Array rectified_;
    audizzle::Array sharpened_;
    audizzle::Array onsets_;
};

}  // namespace vovezove
