// The module settings behind the feature ids. Stored features depend on every number, so none is
// left to a module's default. A time in a name is the length of one slice of audio.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_autocorr_peaks_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_bark_icc_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_chroma_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mel_envelope_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mfcc_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mid_side_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_reverb_traits_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_spectra_envelope_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_spectra_flatness_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_zcr_module.h"

namespace axtr::settings {

using Config = vovezove::ESGChannelConfig;

constexpr std::uint32_t kHamming = maskOf(vovezove::ESGWindowType::hamming);
constexpr std::uint32_t kHann = maskOf(vovezove::ESGWindowType::hann);

constexpr std::uint32_t kMono = maskOf(Config::mono);
constexpr std::uint32_t kCommonLayouts = maskOf(Config::mono, Config::stereo, Config::surround51);
constexpr std::uint32_t kAnyLayout = vovezove::kAllChannelConfigs;

constexpr std::uint32_t kCdRate = 44100;
constexpr std::uint32_t kStudioRate = 48000;

// Used both for the module's num_peaks and, in the feature table, as an argument of the quantizer,
// so that the two agree on the count.
constexpr std::int32_t kPitchPeaks = 3;

enum class Speakers { all, front };

// How the audio is cut up for a module.
struct Slicing {
    std::uint32_t sampleRate;
    // Counts the zeros too: a slice holds fftSize - zeroPadding samples of audio. The padding must
    // not exceed the size, or the unsigned difference wraps.
    std::size_t fftSize;
    std::size_t zeroPadding;
    // A share of the slice: 0 lays slices end to end, and the value has to stay below 1 for them
    // to advance.
    float overlap = 0.5F;
};

// What remains after the padding gives the time: 2048 - 608 = 1440 samples last 30 ms at 48000 Hz.
// Each further size doubles both numbers, up to 32768 - 9728 = 23040 samples for 480 ms.
constexpr Slicing kStudio30Ms{kStudioRate, 2048, 608};
constexpr Slicing kStudio60Ms{kStudioRate, 4096, 1216};
constexpr Slicing kStudio120Ms{kStudioRate, 8192, 2432};
constexpr Slicing kStudio240Ms{kStudioRate, 16384, 4864};
constexpr Slicing kStudio480Ms{kStudioRate, 32768, 9728};
// 2048 - 725 = 1323 samples last 30 ms at 44100 Hz. The explicit 0 replaces the default overlap of
// one half.
constexpr Slicing kCd30Ms{kCdRate, 2048, 725, 0};
// With two thirds shared, slices advance by 1323 / 3 = 441 samples, or 10 ms, which gives about
// three times as many frames as kCd30Ms.
constexpr Slicing kOverlappingCd30Ms{kCdRate, 2048, 725, 0.6666667F};
constexpr Slicing kCd60Ms{kCdRate, 4096, 1450};
constexpr Slicing kCd120Ms{kCdRate, 8192, 2900};

// Fills in the fields that the settings of the modules have in common.
template <typename Settings>
constexpr Settings sliced(const Slicing& slicing, Settings settings,
                          std::uint32_t window = kHamming) {
    // Settings with an fft_size take the padding beside it. The others take just the audio, for
    // example 2048 - 608 = 1440 for kStudio30Ms. The choice is made at compile time for each
    // settings type, so a field that the type lacks is never compiled.
    if constexpr (requires { settings.fft_size; }) {
        settings.fft_size = slicing.fftSize;
        settings.zero_padding = slicing.zeroPadding;
    } else {
        settings.frame_length = slicing.fftSize - slicing.zeroPadding;
    }
    // These fields are overwritten whatever `settings` held, so a helper that wants another window
    // has to pass it as the argument.
    settings.window_mask = window;
    settings.window_param = 0;
    // Equal limits pin the module to one rate, since a slice has the length in its name at that
    // rate only.
    settings.min_sample_rate = slicing.sampleRate;
    settings.max_sample_rate = slicing.sampleRate;
    settings.overlap = slicing.overlap;
    return settings;
}

constexpr auto chroma(const Slicing& slicing, bool normalize) {
    const vovezove::ChromaSettings own{
        .chroma_dim = 12,
        .bins_per_chroma = 3,
        .tuning_window_length = 100,
        .tuning_window_hop = 50,
        .use_power_spectrum = false,
        .normalize_chroma = normalize,
        .channel_mask = kMono,
    };
    // The one departure from the Hamming default.
    return sliced(slicing, own, kHann);
}

// The low rate stretches the slices: 2048 - 608 = 1440 samples last 240 ms at 6000 Hz, and 4096 -
// 1216 = 2880 last 480 ms. Like the constants further down, these have to stay at namespace scope,
// because the feature table hands them to a template by reference, which needs static storage.
constexpr auto kChroma240Ms = chroma({6000, 2048, 608}, /*normalize=*/true);
constexpr auto kChroma480Ms = chroma({6000, 4096, 1216}, /*normalize=*/true);
// Without padding all 2048 samples are audio, about 372 ms at 5512 Hz. The constant below differs
// only in leaving the chroma unnormalised.
constexpr auto kNormalizedChroma = chroma({5512, 2048, 0}, /*normalize=*/true);
constexpr auto kRawChroma = chroma({5512, 2048, 0}, /*normalize=*/false);

// Frequency range and band count are the same for every slicing, so a change here reaches both the
// 48000 Hz features and those of the FEX container.
constexpr auto flatness(const Slicing& slicing, std::uint32_t layouts, Speakers speakers) {
    const vovezove::SpectraFlatnessSettings own{
        .channel_mask = layouts,
        .min_freq = 125,
        .max_freq = 8000,
        .resolution = 2,
        .num_bands = 12,
        .log_scaling = 1,
        .only_front_channels = speakers == Speakers::front,
    };
    return sliced(slicing, own);
}

constexpr auto kFlatness30Ms = flatness(kStudio30Ms, kAnyLayout, Speakers::all);
constexpr auto kFlatness60Ms = flatness(kStudio60Ms, kAnyLayout, Speakers::all);
constexpr auto kFlatness120Ms = flatness(kStudio120Ms, kAnyLayout, Speakers::all);
constexpr auto kFrontFlatness30Ms = flatness(kStudio30Ms, kAnyLayout, Speakers::front);
constexpr auto kFrontFlatness60Ms = flatness(kStudio60Ms, kAnyLayout, Speakers::front);
constexpr auto kFrontFlatness120Ms = flatness(kStudio120Ms, kAnyLayout, Speakers::front);
constexpr auto kFexFlatness = flatness(kCd30Ms, kMono, Speakers::all);
constexpr auto kOverlappingFexFlatness = flatness(kOverlappingCd30Ms, kMono, Speakers::all);

// Sets the sample rate and a block size itself instead of going through sliced(), so no Slicing
// applies to the tempo.
constexpr vovezove::TempoSettings tempo(std::uint32_t sampleRate, std::uint32_t acfLength,
                                        std::uint32_t acfHop, float smoothing) {
    return {
        .low_bpm = 30,
        .hi_bpm = 300,
        .block_size = 256,
        .acf_length = acfLength,
        .acf_hop = acfHop,
        .sample_rate = sampleRate,
        .slow_tempi_weight = 0,
        .histogram_smoothing = smoothing,
    };
}

// The length follows the rate: 1500 * 44100 / 48000 is about 1378, so both variants cover the same
// time. Each hop is about half of its length.
constexpr auto kTempo = tempo(kStudioRate, 1500, 765, /*smoothing=*/0);
constexpr auto kFexTempo = tempo(kCdRate, 1378, 690, /*smoothing=*/0.3F);

// min_freq, max_freq and resolution_exponent are also the setting names that the FEX adapter looks
// for in the metadata.
constexpr auto envelope(const Slicing& slicing) {
    const vovezove::SpectraEnvelopeSettings own{
        .channel_mask = kMono,
        .min_freq = 125,
        .max_freq = 8000,
        .resolution_exponent = -1,
        .scale_factor = 1.8588119e-06F,
    };
    return sliced(slicing, own);
}

constexpr auto kFexEnvelope = envelope(kCd30Ms);
constexpr auto kOverlappingFexEnvelope = envelope(kOverlappingCd30Ms);

constexpr auto mfcc(const Slicing& slicing) {
    const vovezove::MfccSettings own{
        .num_bands = 50,
        .num_mfccs = 14,
        .min_freq = 125,
        .max_freq = 8000,
        .width = 1,
        .constant_energy = 0,
        .channel_mask = kMono,
    };
    return sliced(slicing, own);
}

constexpr auto kFexMfcc = mfcc(kCd60Ms);

// The upper limit of 24000 is half of kStudioRate, the highest frequency that rate can carry. A
// slicing with a lower rate would need a lower limit.
constexpr auto mel(const Slicing& slicing, std::int32_t bands, Speakers speakers) {
    const vovezove::MelEnvelopeSettings own{
        .channel_mask = kAnyLayout,
        .min_freq = 20,
        .max_freq = 24000,
        .const_amp = 1,
        .mel_width = 1,
        .num_bands = bands,
        .only_front_channels = speakers == Speakers::front,
    };
    return sliced(slicing, own);
}

constexpr auto kMel30Ms = mel(kStudio30Ms, 40, Speakers::all);
constexpr auto kMel60Ms = mel(kStudio60Ms, 40, Speakers::all);
// Half as many bands as for the shorter slices; kFrontMel120Ms has to match if the two are to
// differ in speakers only.
constexpr auto kMel120Ms = mel(kStudio120Ms, 20, Speakers::all);
constexpr auto kFrontMel30Ms = mel(kStudio30Ms, 40, Speakers::front);
constexpr auto kFrontMel60Ms = mel(kStudio60Ms, 40, Speakers::front);
constexpr auto kFrontMel120Ms = mel(kStudio120Ms, 20, Speakers::front);

constexpr auto kMidSide = sliced(kStudio30Ms, vovezove::MidSideSettings{});

constexpr auto zcr(const Slicing& slicing) {
    const vovezove::ZcrSettings own{.channel_mask = kCommonLayouts, .only_front_channels = true};
    return sliced(slicing, own);
}

constexpr auto kZcr30Ms = zcr(kStudio30Ms);
constexpr auto kZcr60Ms = zcr(kStudio60Ms);
constexpr auto kZcr120Ms = zcr(kStudio120Ms);

// The module pads half of each frame with zeros itself, so frames come every hop / 2 samples.
constexpr auto pitch(std::size_t frameLength, float hop) {
    const vovezove::AutocorrPeaksSettings own{
        .channel_mask = kCommonLayouts,
        .num_peaks = kPitchPeaks,
        .norm_autocorr = 1,
        .min_freq = 60,
        .max_freq = 1200,
        .octave_cost = 0.02F,
        .only_front_channels = true,
    };
    // For pitch(4096, 1440) the overlap is 1 - 1440 / 4096 = 0.6484375. Applied to the 2048
    // samples that aren't zeros, it leaves a step of 720 samples, or 15 ms. The padding is given
    // as 0 because the module adds its own, and hop must not exceed frameLength, or the overlap
    // turns negative.
    return sliced({kStudioRate, frameLength, 0, 1 - hop / static_cast<float>(frameLength)}, own);
}

// The three advance by 15, 30 and 60 ms. The last two share a frame length and differ in overlap:
// 0.6484375 against 1 - 5760 / 8192 = 0.296875.
constexpr auto kFinePitch = pitch(4096, 1440);
constexpr auto kMediumPitch = pitch(8192, 2880);
constexpr auto kCoarsePitch = pitch(8192, 5760);

constexpr auto kCoherence60Ms = sliced(kStudio60Ms, vovezove::BarkIccSettings{});
constexpr auto kCoherence120Ms = sliced(kStudio120Ms, vovezove::BarkIccSettings{});
constexpr auto kCoherence240Ms = sliced(kStudio240Ms, vovezove::BarkIccSettings{});
constexpr auto kCoherence480Ms = sliced(kStudio480Ms, vovezove::BarkIccSettings{});
// Also 120 ms, but as 8192 - 2900 = 5292 samples at 44100 Hz, where kCoherence120Ms has 5760 at
// 48000 Hz.
constexpr auto kFexCoherence = sliced(kCd120Ms, vovezove::BarkIccSettings{});

constexpr auto reverb(const Slicing& slicing) {
    const vovezove::ReverbTraitsSettings own{
        .channel_mask = kMono,
        .waterfall_depth = 40,
        .max_adjacent_bin_ratio = 0.1F,
        .reverb_smoothing_factor = 0.1F,
        .reverb_estimation_bias = 1.001F,
        .reverb_estimation_epsilon = 0.0001F,
        .max_freq = 16000,
        .max_reverb_gain = 0.6838F,
        .gain_smoothing_factor = 0.5F,
    };
    return sliced(slicing, own);
}

constexpr auto kReverb = reverb(kStudio60Ms);

}  // namespace axtr::settings
