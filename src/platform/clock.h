#pragma once

#include <cstdint>

namespace platform {

// Wall-clock time in microseconds since 1970-01-01 00:00 UTC. It can step backwards.
std::uint64_t systemTimeUs();

}  // namespace platform
