// The loop of the polyphase resampler.
#pragma once

#include "platform/kernel_table.h"
#include "platform/kernels/float_kernels.h"

namespace platform {
namespace {

// Each output is the dot product of one phase's row of weights with the `taps` inputs that end at
// `last`. `sample` and `phase` come back as the position of the first output not made, so the next
// call can carry on from it. On entry phase is below `up`, and sample is far enough in that last +
// 1 is at least `taps`.
std::size_t resample(const PolyphaseTables& tables, const float* source, std::size_t count,
                     float* destination, std::size_t room, std::size_t& sample,
                     std::uint32_t& phase) {
    const auto [up, down, taps, rowStride, weights] = tables;
    const std::size_t wholeStep = down / up;
    const std::size_t phaseStep = down % up;
    std::size_t whole = sample;
    std::size_t part = phase;
    std::size_t made = 0;
    for (; made < room; ++made) {
        // The last input is floor(time + taps / 2), where half an odd length may carry.
        const std::size_t last = whole + (taps + (2 * part >= up ? 1 : 0)) / 2;
        if (last >= count) {
            break;
        }
        destination[made] =
            dotProduct(weights + part * rowStride, source + (last + 1 - taps), taps);
        part += phaseStep;
        // Both terms were below `up`, so one subtraction is enough. With up 3 and down 5, part
        // runs 0, 2, 1 while whole runs 0, 1, 3.
        const bool carry = part >= up;
        part -= carry ? up : 0;
        whole += wholeStep + (carry ? 1 : 0);
    }
    sample = whole;
    phase = static_cast<std::uint32_t>(part);
    return made;
}

}  // namespace
}  // namespace platform
