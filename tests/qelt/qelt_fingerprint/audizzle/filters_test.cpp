/*
 * Runs short blocks through a biquad filter and through a series of filters and compares the
 * output with exact values. A filter keeps its history between calls, so a reset comes before a
 * pass that has to start afresh, while a clone starts without history.
 */
#include "qelt/qelt_fingerprint/audizzle/filters.h"

#include <gmock/gmock.h>

#include "throws_error.h"

namespace audizzle {
namespace {

using test::throwsError;
using testing::ElementsAre;
using Floats = std::vector<float>;
using Coefficients = std::array<float, 3>;

Floats filtered(Filter& filter, const Floats& in) {
    Floats out(in.size());
    filter.filter(out.data(), in.data(), in.size());
    return out;
}

TEST(Biquad, CarriesItsHistoryFromBlockToBlockButNotIntoAClone) {
    BiquadFilter biquad(Coefficients{2, 4, 6}, Coefficients{2, -1, 4});
    // Divided by the leading 2 the filter is y = x + 2*x1 + 3*x2 + 0.5*y1 - 2*y2, where the digits
    // count samples back. The impulse gives 1 and 2 + 0.5 = 2.5, then in the next block 3 + 1.25 -
    // 2 = 2.25 and 1.125 - 5 = -3.875.
    EXPECT_THAT(filtered(biquad, {1, 0}), ElementsAre(1, 2.5));
    EXPECT_THAT(filtered(*biquad.clone(), {0, 0}), ElementsAre(0, 0));
    EXPECT_THAT(filtered(biquad, {0, 0}), ElementsAre(2.25, -3.875));
    biquad.reset();
    EXPECT_THAT(filtered(biquad, {0, 0}), ElementsAre(0, 0));
}

TEST(Biquad, DropsDenormalsFromItsHistory) {
    BiquadFilter integrator(Coefficients{1, 0, 0}, Coefficients{1, -1, 0});
    // 1e-39 is below the smallest normal float, about 1.2e-38. Were it kept, this integrator would
    // repeat it throughout the next block.
    filtered(integrator, {1e-39F, 0});
    EXPECT_THAT(filtered(integrator, {0, 0}), ElementsAre(0, 0));
}

TEST(Biquad, RefusesBadBlocks) {
    BiquadFilter biquad(Coefficients{1, 0, 0}, Coefficients{1, 0, 0});
    float x[2]{};
    EXPECT_TRUE(throwsError<InvalidArgument>([&] { biquad.filter(x, nullptr, 2); }));
    EXPECT_TRUE(throwsError<InvalidArgument>([&] { biquad.filter(x, x, 2); }));
    EXPECT_TRUE(throwsError<LengthError>([&] { biquad.filter(x, x + 1, 1); }));
}

TEST(FilterSeries, LeavesTheResultInTheOutputForAnyNumberOfFilters) {
    const BiquadFilter delay(Coefficients{0, 1, 0}, Coefficients{1, 0, 0});
    FilterSeries series;
    for (const Floats& expected : {Floats{1, 2, 3, 4}, {0, 1, 2, 3}, {0, 0, 1, 2}, {0, 0, 0, 1}}) {
        EXPECT_EQ(filtered(series, {1, 2, 3, 4}), expected);
        EXPECT_EQ(filtered(*series.clone(), {1, 2, 3, 4}), expected);
        series.reset();
        series.addFilter(delay);
    }
}

}  // namespace

}  // namespace audizzle
