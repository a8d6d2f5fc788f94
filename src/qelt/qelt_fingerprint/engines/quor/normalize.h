// Block floating point: each stage scales its values so that the next one can't overflow.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "platform/ipp.h"

namespace zpsdk::quor {

// Shifts all values so that the largest magnitude has `bits` significant bits. Returns the places
// shifted to the left, which are negative for a shift to the right.
inline int quor_engine_normalize(std::span<std::int32_t> values, int bits) {
    const auto largest = static_cast<std::uint32_t>(platform::ippsMaxAbs_32s(values));
    const int places = bits - static_cast<int>(std::bit_width(largest));
    if (places > 0) {
        platform::ippsLShiftC_32s_I(static_cast<unsigned>(places), values);
    } else if (places < 0) {
        platform::ippsRShiftC_32s_I(static_cast<unsigned>(-places), values);
    }
    return places;
}

}  // namespace zpsdk::quor
