/*
 * Tests the vector primitives on floats and integers, mostly by running each on every CPU path and
 * comparing with plain scalar arithmetic. Element-wise and integer results must match exactly,
 * while float sums get a tolerance, since the order of additions affects their rounding.
 * integerPairs and saturated supply operands and expected values for the multiplications. Array
 * lengths are mostly odd, so that vector loops leave a remainder to be handled.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <numeric>

#include "on_every_path.h"
#include "platform/ipp.h"

namespace platform {
namespace {

using test::onEveryPath;
using test::randomFloats;
using testing::ElementsAre;
using Floats = std::vector<float>;
using Integers = std::vector<std::int32_t>;

// Around every width at which a loop changes gear.
constexpr std::size_t kLengths[] = {1, 3, 4, 15, 16, 23, 64, 1029};

std::int32_t saturated(long double value) {
    // Where long double is no wider than double, integers beyond 53 bits get rounded, but those
    // lie far outside the limits and are clamped anyway.
    return static_cast<std::int32_t>(std::clamp<long double>(value, INT32_MIN, INT32_MAX));
}

// Every pair of some awkward values, then random values of every bit length.
std::pair<Integers, Integers> integerPairs() {
    // 46340 is the largest number whose square, 2147395600, fits in 32 bits; the square of 46341
    // is 2147488281 and does not.
    const Integers awkward{0,      1,     -1,     32767, -32768,    46340,    46341,
                           -46341, 65535, -65536, 65536, INT32_MAX, INT32_MIN};
    Integers a;
    Integers b;
    for (const std::int32_t value : awkward) {
        a.insert(a.end(), awkward.size(), value);
        b.insert(b.end(), awkward.begin(), awkward.end());
    }
    std::mt19937 random(1);
    for (unsigned i = 0; i < 4096; ++i) {
        // The two shifts run through all 32 x 32 combinations, four times each, so that small
        // operands meet large ones. Shifting right keeps the sign.
        a.push_back(static_cast<std::int32_t>(random()) >> (i % 32));
        b.push_back(static_cast<std::int32_t>(random()) >> (i / 32 % 32));
    }
    return {a, b};
}

TEST(AlignedMemory, IsAlignedAndRefusesSizesThatOverflow) {
    float* block = ippsMalloc_32f(3);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kAlignmentBytes, 0U);
    ippsFree(block);
    // One element more than fills the address space: on a 64-bit system the byte count is 2 to the
    // 64th plus 4, which would wrap to 4 and yield a tiny block if it went unchecked.
    EXPECT_EQ(ippsMalloc_32s(SIZE_MAX / 4 + 2), nullptr);
    EXPECT_EQ(ippsMalloc_8u(SIZE_MAX), nullptr);
    // An allocator has to report failure by throwing, where the plain functions return null.
    EXPECT_THROW(static_cast<void>(AlignedAllocator<float>().allocate(SIZE_MAX)), std::bad_alloc);
}

TEST(FloatVectors, ElementWiseOperationsAreExact) {
    struct Case {
        const char* name;
        // Works in place on its second argument; the first is the source, which operations with a
        // constant ignore.
        std::function<IppStatus(const Floats&, Floats&)> run;
        std::function<float(float, float)> truth;  // of the source and the value
    };
    // The division takes the divisor first, and here its dividend is also its destination.
    const Case cases[] = {
        {"copy", ippsCopy_32f, [](float s, float) { return s; }},
        {"add", ippsAdd_32f_I, [](float s, float v) { return v + s; }},
        {"sub", ippsSub_32f_I, [](float s, float v) { return v - s; }},
        {"mul", ippsMul_32f_I, [](float s, float v) { return v * s; }},
        {"div", [](auto& s, auto& v) { return ippsDiv_32f(s, v, v); },
         [](float s, float v) { return v / s; }},
        {"set", [](auto&, auto& v) { return ippsSet_32f(2, v); },
         [](float, float) { return 2.0F; }},
        {"mulC", [](auto&, auto& v) { return ippsMulC_32f_I(3, v); },
         [](float, float v) { return v * 3; }},
        {"subC", [](auto&, auto& v) { return ippsSubC_32f_I(3, v); },
         [](float, float v) { return v - 3; }},
        {"LT", [](auto&, auto& v) { return ippsThreshold_LT_32f_I(v, 0.1F); },
         [](float, float v) { return std::max(v, 0.1F); }},
        {"GT", [](auto&, auto& v) { return ippsThreshold_GT_32f_I(v, 0.1F); },
         [](float, float v) { return std::min(v, 0.1F); }},
    };
    const Floats source = randomFloats(95, 1);
    for (const Case& c : cases) {
        const Floats result = onEveryPath([&] {
            Floats values = randomFloats(95, 2);
            EXPECT_EQ(c.run(source, values), kIppOk);
            return values;
        });
        // The same seed gives again the values that the operation started from.
        Floats expected = randomFloats(95, 2);
        std::ranges::transform(source, expected, expected.begin(), c.truth);
        EXPECT_EQ(result, expected) << c.name;
    }
}

TEST(FloatVectors, ReductionsAgreeWithDoublePrecision) {
    for (const std::size_t length : kLengths) {
        SCOPED_TRACE(length);
        const Floats a = randomFloats(length, 1);
        const Floats b = randomFloats(length, 2);
        const Floats result = onEveryPath([&] {
            // The last two places are filled by the call below, which returns the minimum and the
            // maximum through references.
            Floats values{ippsSum_32f(a), ippsMean_32f(a), ippsDotProd_32f(a, b), 0, 0};
            ippsMinMax_32f(a, values[3], values[4]);
            return values;
        });
        const double sum = std::accumulate(a.begin(), a.end(), 0.0);
        EXPECT_NEAR(result[0], sum, 1e-5);
        EXPECT_NEAR(result[1], sum / static_cast<double>(length), 1e-6);
        EXPECT_NEAR(result[2], std::inner_product(a.begin(), a.end(), b.begin(), 0.0), 1e-5);
        EXPECT_EQ(result[3], std::ranges::min(a));
        EXPECT_EQ(result[4], std::ranges::max(a));
    }
}

TEST(FloatVectors, ConvolveAndAutocorrelate) {
    Floats out(4, 9);
    // Lengths 2 and 3 give 2 + 3 - 1 = 4 outputs: 1, 2 + 10, 3 + 20 and 30.
    ippsConv_32f(Floats{1, 10}, Floats{1, 2, 3}, out);
    EXPECT_THAT(out, ElementsAre(1, 12, 23, 30));
    // Lags 0 to 2 give 1 + 4 + 9, 2 + 6 and 3. Lag 3 has no overlap, and its 0 has to overwrite
    // the 30 left by the convolution.
    ippsAutoCorr_32f(Floats{1, 2, 3}, out);
    EXPECT_THAT(out, ElementsAre(14, 8, 3, 0));
}

TEST(FloatVectors, BadArgumentsChangeNothingAndDividingByZeroOnlyWarns) {
    Floats values{1, 2};
    EXPECT_EQ(ippsAdd_32f_I(Floats{1}, values), kIppBadSize);
    // The length matches, so only the null pointer can be the reason for refusal.
    EXPECT_EQ(ippsMul_32f_I({static_cast<float*>(nullptr), 2}, values), kIppNullPointer);
    // Two values by two need three places, and there are two.
    EXPECT_EQ(ippsConv_32f(Floats{1, 1}, Floats{1, 1}, values), kIppBadSize);
    EXPECT_EQ(ippsMinMax_32f({}, values[0], values[1]), kIppBadSize);
    EXPECT_THAT(values, ElementsAre(1, 2));

    // Unlike the refusals above, this status comes with a full result: 1 / 0 is infinity and 2 / 4
    // is 0.5.
    EXPECT_EQ(ippsDiv_32f(Floats{0, 4}, values, values), kIppDividedByZero);
    EXPECT_THAT(values, ElementsAre(INFINITY, 0.5F));
}

TEST(IntegerVectors, ProductsAndSquaredMagnitudesAreExactOrSaturated) {
    const auto operands = integerPairs();
    const Integers& a = operands.first;
    const Integers& b = operands.second;
    Integers pairs;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Real and imaginary parts alternate, as the complex function reads them.
        pairs.insert(pairs.end(), {a[i], b[i]});
    }
    // 33 shifts by more than a 32-bit word: the largest power, 2 to the 63rd, becomes 2 to the
    // 30th and fits without clamping.
    for (const unsigned scaleFactor : {0U, 1U, 33U}) {
        const Integers products = onEveryPath([&] {
            Integers values = b;
            ippsMul_32s_ISfs(a, values, scaleFactor);
            return values;
        });
        const Integers powers = onEveryPath([&] {
            Integers values(a.size());
            ippsMagSquared_32sc32s_Sfs(pairs, values, scaleFactor);
            return values;
        });
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::int64_t x = a[i];
            const std::int64_t y = b[i];
            // Unsigned, because two squares of INT32_MIN add up to 2 to the 63rd, one more than a
            // signed 64-bit integer holds.
            const auto power =
                static_cast<std::uint64_t>(x * x) + static_cast<std::uint64_t>(y * y);
            // The shift rounds down, so a product of -1 stays -1 under scale factor 1.
            ASSERT_EQ(products[i], saturated(x * y >> scaleFactor)) << x << ", " << y;
            ASSERT_EQ(powers[i], saturated(power >> scaleFactor)) << x << ", " << y;
        }
    }
}

TEST(IntegerVectors, TheLargestMagnitudeIsFoundAnywhere) {
    for (std::size_t place = 0; place < 39; ++place) {
        const Integers found = onEveryPath([place] {
            Integers values(39, -5);
            Integers results;
            // The magnitude of INT32_MIN is one too large for the type, so INT32_MAX is expected
            // for it, here and from the absolute values below.
            for (const std::int32_t outlier : {7, -7, INT32_MIN}) {
                values[place] = outlier;
                results.push_back(ippsMaxAbs_32s(values));
            }
            ippsAbs_32s_I(values);
            // The neighbour shows that the other elements change from -5 to 5; the modulo wraps
            // round for the last place.
            results.insert(results.end(), {values[place], values[(place + 1) % 39]});
            return results;
        });
        EXPECT_THAT(found, ElementsAre(7, 7, INT32_MAX, INT32_MAX, 5)) << place;
    }
}

TEST(IntegerVectors, ShiftsRoundDownAndMayExceedTheWordLength) {
    const auto shifted = [](auto shift, unsigned places) {
        return onEveryPath([=] {
            Integers values(35, -5);
            values[0] = 0x40000005;
            shift(places, values);
            // The first element and the last of 35, which falls into the remainder of a vector
            // loop.
            return Integers{values[0], values[34]};
        });
    };
    // 0x40000005 shifted by 2 loses its top bit and leaves 0x14, which is 20: left shifts wrap and
    // do not saturate.
    EXPECT_THAT(shifted(ippsLShiftC_32s_I, 2), ElementsAre(20, -20));
    EXPECT_THAT(shifted(ippsLShiftC_32s_I, 32), ElementsAre(0, 0));
    EXPECT_THAT(shifted(ippsRShiftC_32s_I, 1), ElementsAre(0x20000002, -3));
    // The language leaves a shift of a 32-bit value by 32 places undefined, so the functions have
    // to treat it apart: nothing but the sign remains.
    EXPECT_THAT(shifted(ippsRShiftC_32s_I, 32), ElementsAre(0, -1));
}

TEST(IntegerVectors, ADotProductAddsUpIn64Bits) {
    const std::vector<std::int16_t> taps(37, -32768);
    const Integers results = onEveryPath([&] {
        // Each product in the last two sums is minus 2 to the 35th, which 32-bit arithmetic would
        // wrap to 0. The total of 37 is clamped without scaling, and becomes -37 after a shift by
        // 35.
        return Integers{ippsDotProd_16s32s32s_Sfs(taps, Integers(37, 3), 0),
                        ippsDotProd_16s32s32s_Sfs(taps, Integers(37, 1 << 20), 0),
                        ippsDotProd_16s32s32s_Sfs(taps, Integers(37, 1 << 20), 35)};
    });
    EXPECT_THAT(results, ElementsAre(-32768 * 3 * 37, INT32_MIN, -37));
}

}  // namespace
}  // namespace platform
