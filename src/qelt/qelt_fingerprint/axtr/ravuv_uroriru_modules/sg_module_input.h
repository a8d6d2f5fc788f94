// What a module accepts, from the fields that the settings of the modules have in common.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {

template <typename Settings>
constexpr InputSpec inputOf(const Settings& settings, ESGInputDomain domain,
                            std::uint32_t channelMask, std::size_t length,
                            std::size_t zeroPadding = 0) {
    return {
        .domain = domain,
        .windowMask = settings.window_mask,
        .windowParameter = settings.window_param,
        .channelMask = channelMask,
        .length = length,
        .zeroPadding = zeroPadding,
        .minSampleRate = settings.min_sample_rate,
        .maxSampleRate = settings.max_sample_rate,
        .overlapFraction = settings.overlap,
    };
}

template <typename Settings>
constexpr InputSpec powerSpectrumInput(const Settings& settings) {
    return inputOf(settings, ESGInputDomain::powerSpectrum, settings.channel_mask,
                   settings.fft_size / 2 + 1, settings.zero_padding);
}

// Seconds from one spectrum to the next. Unlike framePeriod(), it has a value for any padding.
template <typename Settings>
constexpr float spectrumPeriod(const Settings& settings, std::uint32_t sampleRate) {
    return static_cast<float>(settings.fft_size - settings.zero_padding) * (1 - settings.overlap) /
           static_cast<float>(sampleRate);
}

}  // namespace vovezove
