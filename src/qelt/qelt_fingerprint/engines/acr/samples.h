// Turns the caller's interleaved samples into mono floats.
#pragma once

#include <cstdint>
#include <span>

#include "qelt/qelt_memory.h"

namespace zpsdk::acr {

enum class SampleCode : std::uint32_t { float32 = 0, signed16 = 1, unsigned8 = 2 };

// 0 for an unknown code.
std::uint32_t bytesPerSample(SampleCode code);

// `data` lies at any address and holds one or two channels of mono.size() samples each. Full scale
// becomes 1, and a NaN or an infinity counts as 0.
void mixToMono(ByteSpan data, SampleCode code, std::uint32_t channels, std::span<float> mono);

}  // namespace zpsdk::acr
