// Vectors as wide as the CPU path being built, and the rules for all code in this folder.
//
// The linker keeps one copy of each inline function and template, whichever build it came from, so
// a wide copy could end up serving a CPU that can't run it. Hence:
//   - Everything here lies in an anonymous namespace, and only table.cpp includes these headers.
//   - Kernels call no inline function or template from elsewhere: no std::span, std::array,
//     std::min or std::abs. Builtins and intrinsics are fine. A test finds what slips through.
//
// Every path must give the same bits, so the operations that lead to a float never depend on
// kLanes. A plain loop over independent elements is safe, and the compiler vectorises it; a float
// sum needs a fixed number of lanes, as in reduce.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace platform {
namespace {

#if defined(__AVX512F__)
constexpr std::size_t kLanes = 16;
#elif defined(__AVX2__)
constexpr std::size_t kLanes = 8;
#else
constexpr std::size_t kLanes = 4;
#endif

template <typename T, std::size_t Lanes>
struct VectorOf {
    using Type [[gnu::vector_size(Lanes * sizeof(T))]] = T;
};

template <typename T, std::size_t Lanes = kLanes>
using Vector = typename VectorOf<T, Lanes>::Type;

template <std::size_t Lanes = kLanes>
using Floats = Vector<float, Lanes>;

template <std::size_t Lanes = kLanes>
using Integers = Vector<std::int32_t, Lanes>;

template <typename V>
constexpr std::size_t kLanesOf = sizeof(V) / sizeof(V{}[0]);

// Tells a generic lambda how many lanes to work on.
template <std::size_t Lanes>
struct Width {};

template <std::size_t Lanes = kLanes, typename T>
Vector<T, Lanes> load(const T* from) {
    Vector<T, Lanes> vector;
    __builtin_memcpy(&vector, from, sizeof vector);
    return vector;
}

template <typename T, typename V>
void store(T* to, V vector) {
    __builtin_memcpy(to, &vector, sizeof vector);
}

// Subtracting 0 leaves every value as it is, -0 included.
template <std::size_t Lanes = kLanes, typename T>
Vector<T, Lanes> broadcast(T value) {
    return value - Vector<T, Lanes>{};
}

template <typename T>
T lesser(T a, T b) {
    return b < a ? b : a;
}

template <typename T>
T greater(T a, T b) {
    return b > a ? b : a;
}

template <typename Pick, typename V, std::size_t... Lane>
auto pickLanes(V a, V b, std::index_sequence<Lane...> /*lanes*/) {
    return __builtin_shufflevector(a, b, Pick{}(Lane)...);
}

// Lane i of the result is lane pick(i) of a followed by b.
template <typename V, typename Pick>
V shuffle(V a, V b, Pick /*pick*/) {
    return pickLanes<Pick>(a, b, std::make_index_sequence<kLanesOf<V>>{});
}

template <typename V>
V reversed(V a) {
    return shuffle(a, a, [](std::size_t i) { return kLanesOf<V> - 1 - i; });
}

// The first lanes of a, each `Times` over.
template <std::size_t Times, typename V>
V repeated(V a) {
    return shuffle(a, a, [](std::size_t i) { return i / Times; });
}

template <typename V>
struct Pair {
    V first;
    V second;
};

// Runs of `Run` lanes, from a and b in turn.
template <std::size_t Run = 1, typename V>
Pair<V> zip(V a, V b) {
    constexpr auto kPick = [](std::size_t i) {
        return i / (2 * Run) * Run + i % Run + i / Run % 2 * kLanesOf<V>;
    };
    using Pick = decltype(kPick);
    return {shuffle(a, b, kPick),
            shuffle(a, b, [](std::size_t i) { return Pick{}(i + kLanesOf<V>); })};
}

// The even and the odd ones of 2 * Lanes elements.
template <std::size_t Lanes = kLanes, typename T>
Pair<Vector<T, Lanes>> loadUnzipped(const T* from) {
    const auto a = load<Lanes>(from);
    const auto b = load<Lanes>(from + Lanes);
    return {shuffle(a, b, [](std::size_t i) { return 2 * i; }),
            shuffle(a, b, [](std::size_t i) { return 2 * i + 1; })};
}

template <typename T, typename V>
void storeZipped(T* to, V even, V odd) {
    const auto zipped = zip(even, odd);
    store(to, zipped.first);
    store(to + kLanesOf<V>, zipped.second);
}

template <typename V>
auto halves(V a) {
    constexpr std::size_t kHalf = kLanesOf<V> / 2;
    constexpr auto kLow = [](std::size_t i) { return i; };
    constexpr auto kHigh = [](std::size_t i) { return i + kHalf; };
    const auto low = pickLanes<decltype(kLow)>(a, a, std::make_index_sequence<kHalf>{});
    const auto high = pickLanes<decltype(kHigh)>(a, a, std::make_index_sequence<kHalf>{});
    return Pair<Vector<decltype(+a[0]), kHalf>>{low, high};
}

// Combines the lower half of the lanes with the upper half until `Lanes` are left.
template <std::size_t Lanes, typename V, typename Combine>
auto fold(V a, Combine combine) {
    if constexpr (kLanesOf<V> == Lanes) {
        return a;
    } else {
        const auto parts = halves(a);
        return fold<Lanes>(combine(parts.first, parts.second), combine);
    }
}

// Rounds to the nearest integer and saturates. No lane is a NaN.
template <typename V>
Integers<kLanesOf<V>> rounded(V a) {
    constexpr float kLimit = 2147483648.0F;
    using Result = Integers<kLanesOf<V>>;
#if defined(__SSE2__)
    if constexpr (kLanesOf<V> == kLanes) {
#if defined(__AVX512F__)
        const auto converted = _mm512_maskz_cvtps_epi32(0xffff, a);
#elif defined(__AVX2__)
        const auto converted = _mm256_cvtps_epi32(a);
#else
        const auto converted = _mm_cvtps_epi32(a);
#endif
        // Overflow gives the most negative integer, whose complement is the most positive one.
        return __builtin_bit_cast(Result, converted) ^ (a >= kLimit);
    }
#endif
    Result result{};
    for (std::size_t i = 0; i < kLanesOf<V>; ++i) {
        const float whole = __builtin_rintf(greater(a[i], -kLimit));
        result[i] = whole >= kLimit ? INT32_MAX : static_cast<std::int32_t>(whole);
    }
    return result;
}

}  // namespace
}  // namespace platform
