// The one place that calls zlib.
#pragma once

#include <cstdint>
#include <span>

#include "qelt/qelt_memory.h"
#include "qelt/qelt_result.h"

namespace zpsdk {

// Writes `data` (less than 4 GiB) as one zlib stream of level 1, working in the host's memory.
// "Buffer too small" when the stream doesn't fit.
ResultCode deflateWhole(ByteSpan data, std::span<std::uint8_t> out, std::uint64_t& outSize);

}  // namespace zpsdk
