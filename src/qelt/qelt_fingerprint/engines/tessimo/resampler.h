// A streaming resampler for a rational ratio. Its output is the same however the input is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/aligned_memory.h"
#include "platform/polyphase_filter.h"
#include "qelt/qelt_fingerprint/engines/tessimo/ratio.h"

namespace zpsdk::tessimo {

struct Progress {
    std::size_t consumed = 0;
    std::size_t produced = 0;
};

struct TessimoResampler {
    Ratio ratio{1, 1};
    std::optional<platform::PolyphaseFilter> filter;  // none for 1:1
    std::size_t startingZeros = 0;

    // The inputs from the start of the next output's window on. Between calls, one window at most.
    platform::AlignedVector<float> history;
    std::size_t pending = 0;
    std::uint32_t phase = 0;
};

// Throws std::bad_alloc. Nothing else allocates.
TessimoResampler tessimo_resampler_create(Ratio ratio);

// Starts a new signal, with silence before it.
void tessimo_resampler_reset(TessimoResampler& resampler);

std::size_t tessimo_resampler_input_needed(const TessimoResampler& resampler, std::size_t outputs);

// Consumes all the input, unless the output fills up: then only as much as the next output needs.
// Given input and room, it consumes or produces something.
Progress tessimo_resampler_process(TessimoResampler& resampler, std::span<const float> input,
                                   std::span<float> output);

}  // namespace zpsdk::tessimo
