/*
 * Converts the system clock's time since its epoch to whole microseconds, dropping any remainder.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

std::uint64_t systemTimeUs() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
}

}  // namespace platform
