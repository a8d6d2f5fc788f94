// The settings of the tempo histogram. It counts time in blocks.
#pragma once

#include <cstdint>

namespace vovezove {

struct TempoSettings {
    std::uint32_t low_bpm = 30;
    std::uint32_t hi_bpm = 300;
    std::uint32_t block_size = 256;     // samples
    std::uint32_t acf_length = 1378;    // blocks analysed at once
    std::uint32_t acf_hop = 690;        // blocks from one frame to the next
    std::uint32_t sample_rate = 44100;  // or 48000

    // From 0, which weighs all lags alike, to 3, which favours long ones most.
    std::uint32_t slow_tempi_weight = 0;

    // The weight of the newest histogram against the previous frame; 0 turns smoothing off.
    float histogram_smoothing = 0;
};

}  // namespace vovezove
