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

class TessimoResampler {
public:
    // Throws std::bad_alloc. Nothing else allocates.
    explicit TessimoResampler(Ratio ratio);

    // Starts a new signal, with silence before it.
    void reset();

    [[nodiscard]] std::size_t inputNeeded(std::size_t outputs) const;

    // Consumes all the input, unless the output fills up: then only as much as the next output
    // needs. Given input and room, it consumes or produces something.
    Progress process(std::span<const float> input, std::span<float> output);

private:
    // Makes what outputs the history allows, and forgets the inputs that no later one needs.
    std::size_t filterHistory(std::span<float> output);

    Ratio ratio_;
    std::optional<platform::PolyphaseFilter> filter_;  // none for 1:1
    std::size_t startingZeros_ = 0;

    // The inputs from the start of the next output's window on. Between calls, one window at most.
    platform::AlignedVector<float> history_;
    std::size_t pending_ = 0;
    std::uint32_t phase_ = 0;
};

}  // namespace zpsdk::tessimo
