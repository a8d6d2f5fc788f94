// The filter through which the audio passes before its energy is measured: a high-pass at 8000 Hz,
// a band-pass at 44100 Hz, and none at any other rate.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zpsdk::acr {

// A second-order section in direct form II, whose a0 is 1. The default passes everything.
struct FilterSection {
    float b0 = 1;
    float b1 = 0;
    float b2 = 0;
    float a1 = 0;
    float a2 = 0;

    float w1 = 0;  // the delay line
    float w2 = 0;
};

struct AcrPrefilter {
    std::array<FilterSection, 3> sections;
};

AcrPrefilter acr_prefilter_create(std::uint32_t sampleRate);

// Goes on where the last call ended. The arrays have one length.
void acr_prefilter_run(AcrPrefilter& filter, std::span<const float> in, std::span<float> out);

}  // namespace zpsdk::acr
