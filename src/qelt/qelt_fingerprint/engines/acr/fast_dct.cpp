/*
 * Computes the DCT-II in four passes over the caller's buffer: a reordering, butterflies from the
 * full size down to pairs, a bit reversal, and additions that finish the coefficients. The passes
 * depend on each other's order of values and cannot be rearranged. The table is only read during a
 * transform, so one FastDct can serve many buffers.
 */
#include "qelt/qelt_fingerprint/engines/acr/fast_dct.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/elementary.h"
#include "platform/float_mode.h"
#include "platform/ipp.h"

namespace zpsdk::acr {
namespace {

// Size 4 gives 0.707 at index 1, and 0.541 and -1.307 at 2 and 3; index 0 is unused. Since 4j + 1
// is odd, the angle never reaches a right angle and the cosine is never 0.
std::vector<float> fdct_make_table(std::size_t size) {
    const platform::FloatModeGuard floatMode;
    std::vector<float> table(size);
    for (std::size_t half = 1; half < size; half *= 2) {
        for (std::size_t j = 0; j < half; ++j) {
            const double angle =
                static_cast<double>(4 * j + 1) * std::numbers::pi / static_cast<double>(4 * half);
            table[half + j] = static_cast<float>(1 / (2 * platform::cos(angle)));
        }
    }
    return table;
}

// The length must be a power of two. Eight values end up in the order 0 4 2 6 1 5 3 7.
void fdct_bit_reverse(std::span<float> values) {
    std::size_t reversed = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        // Counts up with the carry running from the highest bit down.
        std::size_t bit = values.size() / 2;
        for (; (reversed & bit) != 0; bit /= 2) {
            reversed ^= bit;
        }
        reversed |= bit;
        // Each pair is met twice, and swapping it both times would undo the change.
        if (i < reversed) {
            std::swap(values[i], values[reversed]);
        }
    }
}

// The values at even places in order, then those at odd places backwards.
void fdct_reorder(std::span<float> values) {
    // For eight values, reversing the whole gives 0 4 2 6 1 5 3 7, reversing each half gives 0 2 4
    // 6 1 3 5 7, and turning the last half round gives 0 2 4 6 7 5 3 1.
    const std::size_t half = values.size() / 2;
    fdct_bit_reverse(values);
    fdct_bit_reverse(values.first(half));
    fdct_bit_reverse(values.last(half));
    std::ranges::reverse(values.last(half));
}

void runButterflies(std::span<const float> table, std::span<float> values) {
    for (std::size_t half = values.size() / 2; half > 0; half /= 2) {
        for (std::size_t group = 0; group < values.size(); group += 2 * half) {
            for (std::size_t j = 0; j < half; ++j) {
                const float x = values[group + j];
                const float y = values[group + j + half];
                values[group + j] = x + y;
                // The two halves become transforms of half the size, which the next round splits
                // again. Both inputs are read first because the results overwrite them.
                values[group + j + half] = (x - y) * table[half + j];
            }
        }
    }
}

void addNeighbours(std::span<float> values) {
    for (std::size_t distance = values.size() / 2; distance > 1; distance /= 2) {
        for (std::size_t start = distance / 2; start < distance; ++start) {
            // Going upwards, each value takes in its neighbour before that one changes. For eight
            // values, distance 4 adds 6 to 2 and 7 to 3, then distance 2 adds 3 to 1, 5 to 3 and 7
            // to 5.
            for (std::size_t i = start; i + distance < values.size(); i += distance) {
                values[i] += values[i + distance];
            }
        }
    }
}

}  // namespace

std::unique_ptr<FastDct> fdct_create(std::uint32_t order) {
    if (order == 0) {
        return nullptr;
    }
    return std::make_unique<FastDct>(FastDct{fdct_make_table(std::size_t{1} << order)});
}

void fdct_transform(const FastDct& dct, std::span<float> data, bool scale) {
    if (data.size() != dct.table.size()) {
        return;
    }
    fdct_reorder(data);
    runButterflies(dct.table, data);
    fdct_bit_reverse(data);
    addNeighbours(data);
    if (scale) {
        platform::ippsMulC_32f_I(2 / static_cast<float>(data.size()), data);
    }
    // Done with or without `scale`.
    data[0] *= std::numbers::sqrt2_v<float> / 2;
}

}  // namespace zpsdk::acr
