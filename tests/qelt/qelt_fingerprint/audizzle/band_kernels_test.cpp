/*
 * Checks the filter banks that turn a spectrum into Bark, chroma or mel bands, and the matrix
 * products that can apply them. Small kernels are compared with values worked out by hand, and the
 * chroma kernel with its formula in double precision. Each kernel is written over a matrix full of
 * 99s, so an entry the builder forgets to clear is noticed. Bad ranges and arguments must end in a
 * particular type of error.
 */
#include "qelt/qelt_fingerprint/audizzle/band_kernels.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "qelt/qelt_fingerprint/audizzle/matrix_products.h"
#include "throws_error.h"

namespace audizzle {
namespace {

using test::throwsError;
using testing::Each;
using testing::ElementsAre;

// Filled with rubbish, which a kernel must not let through.
Matrix dirtyMatrix(std::size_t rows, std::size_t cols) {
    Matrix matrix(rows, cols);
    std::ranges::fill(matrix.values(), 99.0F);
    return matrix;
}

TEST(BarkKernel, CountsBandsByTheirEdges) {
    EXPECT_EQ(barkBandBelow(20), 0U);
    EXPECT_EQ(barkBandBelow(100), 0U);
    EXPECT_EQ(barkBandBelow(150), 1U);
    EXPECT_EQ(barkBandAbove(100), 2U);
    EXPECT_EQ(barkBandAbove(20000), 24U);
    EXPECT_EQ(numBarkBands(32000, 0, 16000), 24U);
    // The upper limit is cut to half the sample rate. At 8000 Hz that is 4000 Hz, which lies in
    // the 18th band; a lower limit of 9000 Hz then leaves no band.
    EXPECT_EQ(numBarkBands(8000, 0, 16000), 18U);
    EXPECT_EQ(numBarkBands(8000, 9000, 16000), 0U);
}

TEST(BarkKernel, MarksTheBinsNearestToEachBand) {
    float minF = -5;
    float maxF = 16000;
    Matrix plain = dirtyMatrix(3, 5);  // bins of 50 Hz
    // Both limits are passed by reference and come back cut to 0 and to half the rate, 250 Hz; the
    // packed call below goes on with those values. The bins at 100 and 200 Hz lie on band edges
    // and so count in both neighbouring bands.
    barkKernel(plain.data(), 500, 5, kBarkDivideBySum, minF, maxF);
    EXPECT_EQ(minF, 0);
    EXPECT_EQ(maxF, 250);
    const float third = 1.0F / 3;
    EXPECT_THAT(plain[0], ElementsAre(third, third, third, 0, 0));
    EXPECT_THAT(plain[1], ElementsAre(0, 0, third, third, third));
    EXPECT_THAT(plain[2], ElementsAre(0, 0, 0, 0, 1));

    Matrix packed = dirtyMatrix(3, 8);  // bins of 62.5 Hz
    // In the packed layout column 0 is 0 Hz, column 1 is 250 Hz, and each later pair of columns is
    // one bin. The edge at 100 Hz goes to the nearer bin at 125 Hz, and the one at 200 Hz to 187.5
    // Hz.
    barkKernelPacked(packed.data(), 500, 8, kBarkUnnormalised, minF, maxF);
    EXPECT_THAT(packed[0], ElementsAre(1, 0, 1, 1, 1, 1, 0, 0));
    EXPECT_THAT(packed[1], ElementsAre(0, 0, 0, 0, 1, 1, 1, 1));
    EXPECT_THAT(packed[2], ElementsAre(0, 1, 0, 0, 0, 0, 1, 1));
}

TEST(BarkKernel, RefusesARangeWithoutBands) {
    const auto build = [](float minF, float maxF) {
        // The null output shows that the range is checked before anything is written. The lambda
        // is mutable because the kernel needs limits it may change.
        return [=]() mutable { barkKernel(nullptr, 8000, 8, kBarkUnnormalised, minF, maxF); };
    };
    const char* invalid = "invalid min/max frequencies in bark kernel";
    EXPECT_TRUE(throwsError<InvalidArgument>(build(4000, 9000), invalid));
    EXPECT_TRUE(throwsError<InvalidArgument>(build(NAN, 1000), invalid));
    EXPECT_TRUE(throwsError<InvalidArgument>(build(0, 10), "zero bands in bark kernel"));
}

TEST(ChromaKernel, IsGaussiansOfHalfAUnitOfEnergy) {
    constexpr std::size_t kBins = 513;
    constexpr double kBinHz = 8000.0 / 1024;
    Matrix kernel = dirtyMatrix(110, kBins);
    chromaKernel(kernel.data(), 110, kBins, 8000, 48, 12, 0.5475F);
    for (const std::size_t row : {0, 30, 76}) {
        const double centre = 48 * std::exp2(row / 12.0);
        // The width follows the distance to the next centre but never less than one bin. In row 0
        // that distance is 2.9 Hz, so the bin of 7.8 Hz counts; in row 30 it is 16 Hz and counts
        // itself.
        const double deviation = 0.5475 * std::max((std::exp2(1 / 12.0) - 1) * centre, kBinHz);
        const auto gaussian = [=](std::size_t bin) {
            return std::exp(-0.5 * std::pow((centre - bin * kBinHz) / deviation, 2));
        };
        double energy = 0;
        for (std::size_t bin = 0; bin < kBins; ++bin) {
            energy += gaussian(bin) * gaussian(bin);
        }
        for (std::size_t bin = 0; bin < kBins; ++bin) {
            // Dividing by the root of twice the energy makes the squares of a row add up to one
            // half.
            const double expected = gaussian(bin) / std::sqrt(2 * energy);
            ASSERT_NEAR(kernel[row][bin], expected, 1e-3 * expected + 1e-37) << row << ", " << bin;
        }
    }
    EXPECT_THAT(kernel[109], Each(0)) << "a filter far beyond the spectrum";
}

TEST(MelKernel, IsTrianglesThatMeetAtTheirCentres) {
    // Even steps in mels are even ratios of f + 700: the edges are 0, 700, 2100 and 4900 Hz.
    const auto kernelOf = [](std::uint32_t normalisation, float width) {
        Matrix kernel = dirtyMatrix(2, 9);  // bins of 700 Hz
        melKernel(kernel.data(), 2, 9, 11200, 0, 4900, normalisation, width);
        return kernel;
    };
    const auto near = [](const std::vector<float>& expected) {
        return testing::Pointwise(testing::FloatNear(1e-5F), expected);
    };
    // Row 1 rises from 700 Hz to its peak at 2100 Hz, bin 3, and falls to zero at 4900 Hz, bin 7.
    EXPECT_THAT(kernelOf(kMelDivideByMax, 1)[1], near({0, 0, 0.5, 1, 0.75, 0.5, 0.25, 0, 0}));
    // Undivided, row 0 is 1 and 0.5. The squares add up to 1.25, which gives 0.8 and 0.4.
    EXPECT_THAT(kernelOf(kMelDivideByPowerSum, 1)[0], near({0, 0.8, 0.4, 0, 0, 0, 0, 0, 0}));
    // Width 2 doubles both sides in hertz: the slopes now start at -700 Hz and end at 3500 Hz, so
    // bin 0 already has 0.5.
    EXPECT_THAT(kernelOf(2, 2)[0], near({0.5, 1, 0.75, 0.5, 0.25, 0, 0, 0, 0}));
    EXPECT_THAT(kernelOf(kMelDivideByMax, NAN).values(), Each(0));
}

TEST(MatrixProducts, TheSparseOneSkipsTheZeroEndsOfEachRow) {
    const float gap[] = {1e-39F, 2, 0, -3, 0};
    const float empty[] = {0, 0, 0, 0, 0};
    const float* kernel[] = {gap, empty, gap};
    // NAN and INFINITY lie where the rows have their zero ends, and would spoil the sum if
    // multiplied at all. The tiny 1e-39 must therefore count as zero too. What is left is 2 * 10 +
    // 0 * 100 - 3 * 1 = 17.
    const float in[] = {NAN, 10, 100, 1, INFINITY};
    std::vector<float> out(3, 99);
    SparseMatrixMultiplier multiplier;
    EXPECT_TRUE(throwsError<ObjectStateError>([&] { multiplier.multiply(out.data(), in); }));
    multiplier.setKernel(kernel, 3, 5);
    multiplier.multiply(out.data(), in);
    EXPECT_THAT(out, ElementsAre(17, 0, 17));
}

TEST(MatrixProducts, TheDenseOneChecksItsArguments) {
    const float row[] = {1, 2, 3};
    const float* m[] = {row, row + 1};
    float x[] = {10, 1};
    float out[2];
    multiplyMatrixVector(out, m, 2, 2, x, 2);
    EXPECT_THAT(out, ElementsAre(12, 23));
    // Both calls give a vector of the wrong length. This one also uses x as input and output, and
    // that is reported first.
    EXPECT_TRUE(throwsError<InvalidArgument>([&] { multiplyMatrixVector(x, m, 2, 2, x, 1); }));
    EXPECT_TRUE(throwsError<DomainError>([&] { multiplyMatrixVector(out, m, 2, 2, x, 1); }));
}

}  // namespace

}  // namespace audizzle
