// Sums, minima and maxima whose order of operations is the same on every CPU path.
#pragma once

#include "platform/kernel_table.h"
#include "platform/kernels/simd.h"

namespace platform {
namespace {

// Combines `count` terms in a fixed order: whole groups of 16 lane by lane,
// then groups of 4, then single terms. terms(Width<n>, i) gives the n terms from i on, and `start`
// is a value that may be combined any number of times.
template <typename Terms, typename Combine>
[[gnu::always_inline]] inline auto reduce(std::size_t count, auto start, Terms terms,
                                          Combine combine) {
    constexpr std::size_t kVectors = kMaxLanes / kLanes;
    Vector<decltype(start)> lanes[kVectors];
    for (auto& vector : lanes) {
        vector = broadcast(start);
    }
    std::size_t i = 0;
    for (; i + kMaxLanes <= count; i += kMaxLanes) {
        for (std::size_t v = 0; v < kVectors; ++v) {
            lanes[v] = combine(lanes[v], terms(Width<kLanes>{}, i + v * kLanes));
        }
    }
    for (std::size_t half = kVectors / 2; half > 0; half /= 2) {
        for (std::size_t v = 0; v < half; ++v) {
            lanes[v] = combine(lanes[v], lanes[v + half]);
        }
    }
    auto four = fold<4>(lanes[0], combine);
    for (; i + 4 <= count; i += 4) {
        four = combine(four, terms(Width<4>{}, i));
    }
    auto result = combine(combine(four[0], four[2]), combine(four[1], four[3]));
    for (; i < count; ++i) {
        result = combine(result, terms(Width<1>{}, i)[0]);
    }
    return result;
}

constexpr auto kPlus = [](auto a, auto b) { return a + b; };
constexpr auto kLesser = [](auto a, auto b) { return lesser(a, b); };
constexpr auto kGreater = [](auto a, auto b) { return greater(a, b); };

template <typename T>
auto elementsOf(const T* values) {
    return [values]<std::size_t Lanes>(Width<Lanes>, std::size_t i) {
        return load<Lanes>(values + i);
    };
}

}  // namespace
}  // namespace platform
