// How flat a stretch of a magnitude spectrum is.
#pragma once

#include <span>

namespace zpsdk::acr {

// Divides by the largest absolute value, unless that is 0.
void acr_normalize_peak(std::span<float> values);

constexpr bool acr_compare_descending(float a, float b) {
    return a > b;
}

// 1 for equal magnitudes and 0 for a single one or none, and a little less where one or two peaks
// stand out. There are at least eight magnitudes, none above 1, and they may be left in any order.
float acr_entropy(std::span<float> magnitudes);

}  // namespace zpsdk::acr
