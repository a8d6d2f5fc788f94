// Runs a computation on each CPU path that this machine has, and demands the same bits from all.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "platform/cpu_path.h"

namespace test {

// `compute` returns a vector, and so does this.
template <typename Compute>
auto onEveryPath(Compute compute) {
    const platform::ForcedCpuPath baseline(platform::CpuPath::baseline);
    auto expected = compute();
    for (const platform::CpuPath path : platform::availableCpuPaths().subspan(1)) {
        const platform::ForcedCpuPath forced(path);
        const auto result = compute();
        EXPECT_TRUE(std::ranges::equal(std::as_bytes(std::span(result)),
                                       std::as_bytes(std::span(expected))))
            << platform::cpuPathName(path) << " differs from the baseline";
    }
    return expected;
}

// Uniform in -1 .. 1.
inline std::vector<float> randomFloats(std::size_t count, std::uint32_t seed = 1) {
    std::mt19937 random(seed);
    std::vector<float> values(count);
    std::ranges::generate(values, [&] { return static_cast<float>(random()) * 0x1p-31F - 1; });
    return values;
}

}  // namespace test
