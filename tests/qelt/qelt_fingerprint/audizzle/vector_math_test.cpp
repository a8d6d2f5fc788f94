/*
 * Checks the free functions on float arrays, from element-wise arithmetic to statistics, sample
 * conversion and a few scalar formulas, as well as the matrix helpers and the error type. Most
 * tests pass small arrays with results that can be worked out on paper. Many of the functions
 * write into the array they read, so the table of operations starts each case from a fresh copy.
 */
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <string>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/conversions.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"
#include "throws_error.h"

namespace audizzle {
namespace {

using test::throwsError;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;
using Floats = std::vector<float>;
using Indices = std::vector<std::size_t>;

TEST(KitErrors, KeepTheFirst255BytesAndTheStatus) {
    const IPPError error(std::string(300, 'x').c_str(), -7);
    // The temporary string is gone by now and the error has been copied once more, so the text
    // must be held by the error itself.
    EXPECT_EQ(IPPError(error).message(), std::string(255, 'x'));
    EXPECT_EQ(error.status(), -7);
}

TEST(Arrays, AMatrixIsOneBlockOfRows) {
    Matrix source(2, 3);
    source[1][2] = 5;
    float** matrix = allocMatrix(2, 3);
    copyMatrix(matrix, source.data(), 2, 3);
    scaleMatrix(matrix, 2, 3, 2);
    // Reading six floats from the first row pointer relies on the rows lying end to end in one
    // block.
    EXPECT_THAT(Floats(matrix[0], matrix[0] + 6), ElementsAre(0, 0, 0, 0, 0, 10));
    freeMatrix(matrix);
    EXPECT_EQ(matrix, nullptr);
    // freeMatrix sets the caller's pointer to null and accepts null, so freeing twice does no
    // harm.
    freeMatrix(matrix);

    matrix = allocMatrix(0, 3);
    freeMatrix(matrix);
    // With a 64-bit size, 2 * (SIZE_MAX / 2 + 2) wraps round to 2. Without a check for overflow
    // this would succeed with a tiny block.
    EXPECT_THROW(allocMatrix(2, SIZE_MAX / 2 + 2), std::bad_alloc);
}

TEST(VectorMath, EachOperationGivesItsFormula) {
    // Static, so that the lambdas below can use it without a capture. A lambda with a capture
    // wouldn't convert to the plain function pointer in Case.
    static constexpr float kOther[] = {2, -1, 4, 8};
    static constexpr const float* kRows[] = {kOther, kOther, kOther};
    struct Case {
        const char* name;
        void (*run)(float*);  // on 1, -4, 9, 16
        Floats expected;
    };
    // The less obvious rows: normalizeMax scales by 8 / 16, so that the greatest value becomes 8.
    // difference takes each value minus the next, 1 - (-4) = 5, and ends with 0. convolve gives 3
    // + 2 - 1 = 4 values from {2, -1, 4} and {4, 8}, the second being 2 * 8 - 1 * 4 = 12.
    // autocorrelate has the lag as its index: at lag 1, -2 - 4 + 32 = 26. logarithm and power on x
    // + 2 must leave the first two values alone.
    const Case cases[] = {
        {"add", [](float* x) { add(x, kOther, 4); }, {3, -5, 13, 24}},
        {"subtract", [](float* x) { subtract(x, kOther, 4); }, {-1, -3, 5, 8}},
        {"multiply", [](float* x) { multiply(x, kOther, 4); }, {2, 4, 36, 128}},
        {"product", [](float* x) { product(x, kOther, kOther, 4); }, {4, 1, 16, 64}},
        {"divide", [](float* x) { divide(x, x, kOther, 4); }, {0.5, 4, 2.25, 2}},
        {"normalizeMax", [](float* x) { normalizeMax(x, 4, 8); }, {0.5, -2, 4.5, 8}},
        {"absolute", [](float* x) { absolute(x, 4); }, {1, 4, 9, 16}},
        {"logarithm", [](float* x) { logarithm(x + 2, 2); }, {1, -4, 2.197225, 2.772589}},
        {"root", [](float* x) { power(x + 2, 2, 0.5F); }, {1, -4, 3, 4}},
        {"cube", [](float* x) { power(x, 4, 3); }, {1, -64, 729, 4096}},
        {"rectify", [](float* x) { halfWaveRectify(x, 4); }, {1, 0, 9, 16}},
        {"clipAbove", [](float* x) { clipAbove(x, 4, 2); }, {1, -4, 2, 2}},
        {"difference", [](float* x) { difference(x, 4); }, {5, -13, -7, 0}},
        {"shift on", [](float* x) { shift(x, 4, 1); }, {0, 1, -4, 9}},
        {"shift back", [](float* x) { shift(x, 4, -3); }, {16, 0, 0, 0}},
        {"rotate on", [](float* x) { rotate(x, 4, 1); }, {16, 1, -4, 9}},
        {"rotate back", [](float* x) { rotate(x, 4, -1); }, {-4, 9, 16, 1}},
        {"sumRows", [](float* x) { sumRows(x, kRows, 3, 4); }, {6, -3, 12, 24}},
        {"convolve", [](float* x) { convolve(x, kOther, 3, kOther + 2, 2); }, {8, 12, 8, 32}},
        {"autocorrelate", [](float* x) { autocorrelate(x, kOther, 4); }, {85, 26, 0, 16}},
    };
    for (const Case& c : cases) {
        Floats x{1, -4, 9, 16};
        c.run(x.data());
        EXPECT_THAT(x, Pointwise(FloatNear(1e-6F), c.expected)) << c.name;
    }
}

TEST(VectorMath, RefusesWhatHasNoAnswerButDividesByZero) {
    Floats x{1, 0};
    // The distance must be smaller than the length in either direction, which also rules out an
    // empty array, even for a distance of 0.
    EXPECT_TRUE(throwsError<RangeError>([&] { shift(x.data(), 2, -2); }));
    EXPECT_TRUE(throwsError<RangeError>([] { shift(nullptr, 0, 0); }));
    EXPECT_TRUE(throwsError<RangeError>([&] { rotate(x.data(), 2, 2); }));
    EXPECT_TRUE(throwsError<IPPError>([&] { multiply(x.data(), nullptr, 2); }));
    EXPECT_TRUE(throwsError<InvalidArgument>([&] { mean(x.data(), 0); }));
    EXPECT_TRUE(throwsError<InvalidArgument>([&] { max(x.data(), 0); }));
    EXPECT_TRUE(throwsError<InvalidArgument>([&] { geometricMean(x.data(), 0); }));
    EXPECT_TRUE(throwsError<DomainError>([] { acosh(0.5F); }));

    divide(x.data(), x.data(), x.data() + 1, 1);
    EXPECT_EQ(x[0], INFINITY);
}

TEST(Statistics, GiveKnownValues) {
    const float x[] = {1, 0, 4, 4, 16};
    EXPECT_EQ(mean(x, 5), 5);
    EXPECT_EQ(powerSum(x, 3, 2), 17);
    EXPECT_EQ(powerSum(x, 3, 3), 65);
    EXPECT_FLOAT_EQ(geometricMean(x + 3, 2), 8);
    // A zero counts with a logarithm of about -4.816 instead of minus infinity, so the mean of 1
    // and 0 is near 0.09 and not 0.
    EXPECT_FLOAT_EQ(geometricMean(x, 2), std::exp(-4.81648F / 2));
    std::size_t index = 0;
    EXPECT_EQ(max(x, 4, index), 4);
    // Two values are equally great, and the index of the first is given.
    EXPECT_EQ(index, 2U);

    const float rising[] = {1, 2, 3};
    const float falling[] = {30, 10, 20};
    // Around their means the values are -1, 0, 1 and 10, -10, 0. Their product sum is -10, and the
    // root of 2 * 200 is 20, hence -0.5.
    EXPECT_FLOAT_EQ(correlationCoefficient(rising, falling, 3), -0.5F);

    const float crossing[] = {1, -1, 0, 0, 2, 1e-30F, -1e-30F};
    EXPECT_EQ(zeroCrossings(crossing, 7), 2.5F);
}

TEST(Statistics, PeaksStayInTheSlotsTheyWon) {
    const auto peaks = [](std::size_t most, const Floats& x) {
        Indices indices(most);
        // The array has room for the most peaks asked for and is cut down to the number found.
        indices.resize(findPeaks(most, x.data(), x.size(), indices.data()));
        return indices;
    };
    const Floats x{5, 1, 3, 1, 4, 1, 2};
    EXPECT_EQ(peaks(0, x), Indices{});
    // The ends count as peaks and take slots first, then come the inner peaks from left to right.
    // A peak that finds no free slot replaces the smallest one if it is greater. With three slots,
    // 0, 6 and 2 are taken, then index 4 with its 4 beats index 6 with its 2 and takes over the
    // middle slot.
    EXPECT_EQ(peaks(2, x), (Indices{0, 4}));
    EXPECT_EQ(peaks(3, x), (Indices{0, 4, 2}));
    EXPECT_EQ(peaks(9, x), (Indices{0, 6, 2, 4}));
    EXPECT_EQ(peaks(2, {2, 0, 2, 0, 3, 0, 2}), (Indices{4, 6}));  // the first of equals goes
    // Asked for one, it gives the place of the greatest value, even on a plateau. Asked for more,
    // it finds no peak there, since neither of the equal neighbours stands out.
    EXPECT_EQ(peaks(1, {0, 1, 1, 0}), Indices{1});
    EXPECT_EQ(peaks(2, {0, 1, 1, 0}), Indices{});
}

TEST(Conversions, ReadSamplesFromAnyAddress) {
    alignas(4) const std::uint8_t bytes[] = {255, 0, 128, 0, 64};
    // A byte is read as (value - 128) / 128, so 255 becomes 127 / 128 = 0.9921875 and 128 becomes
    // 0.
    Floats out(3);
    uint8ToFloat(out.data(), bytes, 3);
    EXPECT_THAT(out, ElementsAre(0.9921875F, -1, 0));
    // The alignment of the array makes this address odd. In little-endian order the bytes 0, 128
    // are -32768, read as -1, and 0, 64 are 16384, read as 0.5.
    int16ToFloat(out.data(), bytes + 1, 2);
    EXPECT_THAT(out, ElementsAre(-1, 0.5F, 0));

    const float samples[] = {1, 2, 3, 4, 5, 6};
    alignas(4) std::uint8_t shifted[sizeof samples + 1];
    std::memcpy(shifted + 1, samples, sizeof samples);
    for (const std::size_t channels : {1, 2, 3}) {
        Matrix rows(channels, 2);
        deinterleave(rows.data(), shifted + 1, channels, 2);
        // The samples count up from 1, so the last channel of the first frame holds the number of
        // channels and that of the second frame twice as much.
        EXPECT_THAT(rows[channels - 1], ElementsAre(channels, 2 * channels));
    }
}

TEST(ScalarMath, GivesKnownValues) {
    // The last number is the largest prime below 2^32. A search for its factors comes to divisors
    // whose squares no longer fit in 32 bits.
    for (const auto& [n, factor, quotient] : {std::tuple{12U, 2U, 6U},
                                              {13, 13, 1},
                                              {49, 7, 7},
                                              {0, 0, 1},
                                              {4294967291, 4294967291, 1}}) {
        std::uint32_t rest = 0;
        EXPECT_EQ(smallestFactor(n, rest), factor);
        EXPECT_EQ(rest, quotient);
    }
    for (const float x : {0.0F, 1.0F, 3.7F, 3.75F, 6.0F, 40.0F}) {
        // The ratio makes the tolerance relative, which matters as the function grows to about
        // 1.5e16 at 40.
        EXPECT_NEAR(besselI0(x) / std::cyl_bessel_i(0.0, x), 1, 1e-6) << x;
    }
    // 1.5 lies outside -1 to 1, where the cosine form of the polynomial no longer applies. The
    // value there is 13.5 - 4.5 = 9.
    for (const float x : {-0.8F, 0.3F, 1.5F}) {
        EXPECT_NEAR(chebyshevPolynomial(3, x), 4 * x * x * x - 3 * x, 1e-5) << x;
    }
    EXPECT_NEAR(hzToMel(1000), 1000, 0.02);
    EXPECT_NEAR(melToHz(1000), 1000, 0.02);
}

}  // namespace

}  // namespace audizzle
