/*
 * Provides arithmetic, reductions, shifts and memory blocks for arrays of floats and integers.
 * Most element-wise calls go through runOn, which checks the lengths and pointers, skips empty
 * arrays and hands raw pointers and a count to a kernel or a small lambda. The reductions that
 * return their value directly have no status to report, so the dot products just stop at the
 * shorter array. Scaled integer results are computed in 64 bits, shifted right and then clamped to
 * 32 bits.
 */
#include "platform/ipp.h"

#include <algorithm>
#include <cstring>

#include "platform/ipp_support.h"
#include "platform/kernel_table.h"

namespace platform {
namespace {

// Runs an element-wise operation if its arrays are sound and not empty.
template <typename Operation, typename Span, typename... Spans>
IppStatus runOn(Operation operation, Span first, Spans... others) {
    // The first array sets the length that the others must match, so a product of 7 elements for
    // factors of 8 is refused before anything is written.
    const IppStatus status = checkArrays(first.size(), first, others...);
    // An empty array counts as success, but the operation isn't called, so it never sees a null
    // pointer or a count of 0.
    if (status == kIppOk && !first.empty()) {
        operation(first.data(), others.data()..., first.size());
    }
    return status;
}

// Binds the constant as the kernel's first argument, which leaves the pointer and count that runOn
// supplies.
template <typename Constant, typename T>
IppStatus runWith(void (*kernel)(Constant, T*, std::size_t), Constant constant,
                  std::span<T> values) {
    return runOn([=](T* data, std::size_t count) { kernel(constant, data, count); }, values);
}

// The shift rounds towards minus infinity: -5 with a factor of 1 gives -3. Factors above 63 act as
// 63, because shifting a 64-bit value by 64 or more is undefined. Clamping comes last, so a large
// value that the shift brings into range is kept.
std::int32_t scaledAndSaturated(std::int64_t value, unsigned scaleFactor) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value >> std::min(scaleFactor, 63U), INT32_MIN, INT32_MAX));
}

// The square of INT32_MIN is 2^62, and two of those add up to 2^63, which fits only the unsigned
// type.
std::uint64_t squared(std::int64_t value) {
    return static_cast<std::uint64_t>(value * value);
}

}  // namespace

// The count is in elements, not bytes. Blocks from the ippsMalloc functions go back through
// ippsFree.
float* ippsMalloc_32f(std::size_t count) {
    return static_cast<float*>(allocateAligned(count, sizeof(float)));
}

std::uint8_t* ippsMalloc_8u(std::size_t count) {
    return static_cast<std::uint8_t*>(allocateAligned(count, sizeof(std::uint8_t)));
}

std::int32_t* ippsMalloc_32s(std::size_t count) {
    return static_cast<std::int32_t*>(allocateAligned(count, sizeof(std::int32_t)));
}

void ippsFree(void* block) {
    freeAligned(block);
}

// Overlapping arrays are fine here too, as this is a move.
IppStatus ippsCopy_32f(std::span<const float> source, std::span<float> destination) {
    return ippsMove_32f(source, destination);
}

IppStatus ippsMove_32f(std::span<const float> source, std::span<float> destination) {
    const auto move = [](const float* from, float* to, std::size_t count) {
        std::memmove(to, from, count * sizeof(float));
    };
    return runOn(move, source, destination);
}

IppStatus ippsZero_32f(std::span<float> values) {
    return runOn([](float* data, std::size_t count) { std::fill_n(data, count, 0.0F); }, values);
}

IppStatus ippsSet_32f(float value, std::span<float> values) {
    return runOn([=](float* data, std::size_t count) { std::fill_n(data, count, value); }, values);
}

IppStatus ippsAdd_32f_I(std::span<const float> source, std::span<float> values) {
    return runOn(kernels().add, source, values);
}

// Subtracts `source` from `values`, not the other way round.
IppStatus ippsSub_32f_I(std::span<const float> source, std::span<float> values) {
    return runOn(kernels().subtract, source, values);
}

IppStatus ippsMul_32f_I(std::span<const float> source, std::span<float> values) {
    // `values` is both a factor and the product, which works because each element depends only on
    // its own index.
    return ippsMul_32f(values, source, values);
}

IppStatus ippsMul_32f(std::span<const float> a, std::span<const float> b,
                      std::span<float> product) {
    return runOn(kernels().multiply, a, b, product);
}

IppStatus ippsMulC_32f_I(float factor, std::span<float> values) {
    return runWith(kernels().scale, factor, values);
}

IppStatus ippsSubC_32f_I(float constant, std::span<float> values) {
    return runWith(kernels().subtractConstant, constant, values);
}

// The divisor comes first. A zero in it doesn't stop the work: dividing {6, 1} by {2, 0} writes
// {3, infinity} and returns kIppDividedByZero. If the arrays are refused, the flag stays false and
// the status of the check is returned.
IppStatus ippsDiv_32f(std::span<const float> divisor, std::span<const float> dividend,
                      std::span<float> quotient) {
    bool dividedByZero = false;
    const auto divide = [&](auto... arguments) { dividedByZero = kernels().divide(arguments...); };
    const IppStatus status = runOn(divide, divisor, dividend, quotient);
    return dividedByZero ? kIppDividedByZero : status;
}

// Raises values below `level` to it; ippsThreshold_GT_32f_I lowers those above.
IppStatus ippsThreshold_LT_32f_I(std::span<float> values, float level) {
    return runWith(kernels().clipBelow, level, values);
}

IppStatus ippsThreshold_GT_32f_I(std::span<float> values, float level) {
    return runWith(kernels().clipAbove, level, values);
}

float ippsSum_32f(std::span<const float> values) {
    return kernels().sum(values.data(), values.size());
}

float ippsMean_32f(std::span<const float> values, AlgorithmHint /*hint*/) {
    // The test for an empty array avoids 0 / 0, which would give NaN.
    return values.empty() ? 0 : ippsSum_32f(values) / static_cast<float>(values.size());
}

float ippsDotProd_32f(std::span<const float> a, std::span<const float> b) {
    return kernels().dotProduct(a.data(), b.data(), std::min(a.size(), b.size()));
}

IppStatus ippsMinMax_32f(std::span<const float> values, float& min, float& max) {
    const auto minMax = [&](auto... arguments) { kernels().minMax(arguments..., min, max); };
    // runOn would call an empty array a success and leave `min` and `max` unset, so it is refused
    // here.
    return values.empty() ? kIppBadSize : runOn(minMax, values);
}

IppStatus ippsConv_32f(std::span<const float> a, std::span<const float> b,
                       std::span<float> destination) {
    // The empty case is tested first because the sum of the sizes less 1 would wrap round for two
    // empty arrays.
    if (a.empty() || b.empty() || destination.size() != a.size() + b.size() - 1) {
        return kIppBadSize;
    }
    // Convolution gives the same result either way round, so the longer array goes to the kernel
    // and the outer loop runs over the shorter. Only the local spans are swapped.
    if (a.size() < b.size()) {
        std::swap(a, b);
    }
    // addScaled adds to what is there, so the sums must start at 0. This also means that
    // `destination` must not overlap the inputs. For {1, 2, 3} and {1, 1}, the first round leaves
    // {1, 2, 3, 0} and the second {1, 3, 5, 3}.
    std::ranges::fill(destination, 0.0F);
    for (std::size_t i = 0; i < b.size(); ++i) {
        kernels().addScaled(b[i], a.data(), &destination[i], a.size());
    }
    return kIppOk;
}

IppStatus ippsAutoCorr_32f(std::span<const float> source, std::span<float> lags) {
    for (std::size_t lag = 0; lag < lags.size(); ++lag) {
        // Relies on the dot product stopping at the shorter, shifted span: {1, 2, 3} gives 14, 8
        // and 3. The sums aren't divided by their number of terms. The limit on the offset keeps
        // subspan valid for lags beyond the end.
        lags[lag] = ippsDotProd_32f(source, source.subspan(std::min(lag, source.size())));
    }
    return kIppOk;
}

IppStatus ippsMul_32s_ISfs(std::span<const std::int32_t> source, std::span<std::int32_t> values,
                           unsigned scaleFactor) {
    if (scaleFactor == 0) {
        return runOn(kernels().multiplySaturated, source, values);
    }
    const auto multiply = [=](const std::int32_t* from, std::int32_t* to, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            // The 64-bit product can't overflow. 100000 * 100000 with a factor of 2 is 2500000000,
            // which saturates to 2147483647.
            to[i] = scaledAndSaturated(std::int64_t{from[i]} * to[i], scaleFactor);
        }
    };
    return runOn(multiply, source, values);
}

IppStatus ippsAbs_32s_I(std::span<std::int32_t> values) {
    return runOn(kernels().absolute, values);
}

std::int32_t ippsMaxAbs_32s(std::span<const std::int32_t> values) {
    return kernels().maxAbsolute(values.data(), values.size());
}

IppStatus ippsLShiftC_32s_I(unsigned places, std::span<std::int32_t> values) {
    // A 32-bit shift by 32 or more is undefined, so the result, with every bit shifted out, is
    // written directly.
    if (places > 31) {
        std::ranges::fill(values, 0);
        return kIppOk;
    }
    return runWith(kernels().shiftLeft, places, values);
}

IppStatus ippsRShiftC_32s_I(unsigned places, std::span<std::int32_t> values) {
    // 31 places already leave nothing but the sign, so larger counts can stop there.
    return runWith(kernels().shiftRight, std::min(places, 31U), values);
}

std::int32_t ippsDotProd_16s32s32s_Sfs(std::span<const std::int16_t> a,
                                       std::span<const std::int32_t> b, unsigned scaleFactor) {
    const std::size_t count = std::min(a.size(), b.size());
    // The sum is scaled once at the end, so the terms lose no low bits on the way.
    return scaledAndSaturated(kernels().integerDotProduct(a.data(), b.data(), count), scaleFactor);
}

IppStatus ippsMagSquared_32sc32s_Sfs(std::span<const std::int32_t> pairs,
                                     std::span<std::int32_t> power, unsigned scaleFactor) {
    // `pairs` holds the real and imaginary parts alternately, two values for each result.
    if (pairs.size() != 2 * power.size()) {
        return kIppBadSize;
    }
    if (scaleFactor == 0) {
        kernels().squaredMagnitudes(pairs.data(), power.data(), power.size());
        return kIppOk;
    }
    for (std::size_t k = 0; k < power.size(); ++k) {
        const std::uint64_t exact = squared(pairs[2 * k]) + squared(pairs[2 * k + 1]);
        // The first halving makes it fit a signed value.
        power[k] = scaledAndSaturated(static_cast<std::int64_t>(exact / 2), scaleFactor - 1);
    }
    return kIppOk;
}

}  // namespace platform
