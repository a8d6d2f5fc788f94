// Lee's fast DCT-II, in place, for lengths that are powers of two.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zpsdk::acr {

struct FastDct {
    std::vector<float> table;  // the butterflies of half-size h find their factors from index h on
};

// For 2^order values; null for order 0. The memory is the runtime's, not the host's.
std::unique_ptr<FastDct> fdct_create(std::uint32_t order);

// X[k] = sum of x[n] cos(pi (2n + 1) k / 2N), times 2 / N if `scale` is set, and X[0] is divided by
// the root of 2. Data of another length than N is left alone.
void fdct_transform(const FastDct& dct, std::span<float> data, bool scale);

}  // namespace zpsdk::acr
