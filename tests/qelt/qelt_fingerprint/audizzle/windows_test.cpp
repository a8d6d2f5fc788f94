/*
 * Compares window functions with known values at short lengths, then checks the spectrum of the
 * Dolph-Chebyshev window and the parameters that are refused. A generator fills a caller's array
 * of a given length, and some take one more parameter. The table calls those through lambdas
 * without captures, so that all its entries fit one function pointer type.
 */
#include "qelt/qelt_fingerprint/audizzle/windows.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "throws_error.h"

namespace audizzle {
namespace {

using test::throwsError;
using Floats = std::vector<float>;

TEST(Windows, HaveTheirKnownValues) {
    struct Case {
        const char* name;
        void (*generate)(float*, std::size_t);
        Floats expected;
    };
    // Two of the windows are not symmetric. The gaussian of five values has its centre at 2.5,
    // between the third and the fourth, so both are exp(-0.125) = 0.8824969. The tukey window of
    // eight starts at 0 but ends at 0.5. A hann window of one value is 1, although its usual
    // formula would divide by a length less one of 0.
    const Case cases[] = {
        {"hamming", hammingWindow, {0.08, 0.54, 1, 0.54, 0.08}},
        {"hann", hannWindow, {0, 0.5, 1, 0.5, 0}},
        {"hann of one value", hannWindow, {1}},
        {"triangular", triangularWindow, {0.25, 0.75, 0.75, 0.25}},
        {"odd triangular", triangularWindow, {0.2, 0.6, 1, 0.6, 0.2}},
        {"bartlett-hann", bartlettHannWindow, {0, 0.73, 0.73, 0}},
        {"blackman-harris", blackmanHarrisWindow, {0.00006, 0.21747, 1, 0.21747, 0.00006}},
        {"nuttall", blackmanNuttallWindow, {0.0003628, 0.2269824, 1, 0.2269824, 0.0003628}},
        {"cosine", blackmanCosineWindow, {0, 0.7071068, 1, 0.7071068, 0}},
        {"flat top", flatTopWindow, {0.004, -0.258, 4.64, -0.258, 0.004}},
        {"lanczos", lanczosWindow, {0, 0.6366198, 1, 0.6366198, 0}},
        {"blackman",
         [](float* w, std::size_t n) { blackmanWindow(w, n, kBlackmanAlpha); },
         {0, 0.34, 1, 0.34, 0}},
        {"gaussian",
         [](float* w, std::size_t n) { gaussianWindow(w, n, 0.5F); },
         {0.0439369, 0.3246525, 0.8824969, 0.8824969, 0.3246525}},
        {"kaiser",
         [](float* w, std::size_t n) { kaiserWindow(w, n, 5); },
         {0.0367109, 0.5528518, 1, 0.5528518, 0.0367109}},
        {"tukey",
         [](float* w, std::size_t n) { tukeyWindow(w, n, 0.5F); },
         {0, 0.5, 1, 1, 1, 1, 1, 0.5}},
    };
    for (const Case& c : cases) {
        // No window here contains -9, so an element that the generator leaves unwritten shows up.
        Floats window(c.expected.size(), -9);
        c.generate(window.data(), window.size());
        EXPECT_THAT(window, testing::Pointwise(testing::FloatNear(1e-6F), c.expected)) << c.name;
    }
}

TEST(Windows, DolphChebyshevHasItsSideLobesAtTheAttenuation) {
    Floats window(31);
    dolphChebyshevWindow(window.data(), window.size(), 60);
    EXPECT_EQ(window[15], 1);
    const auto response = [&](double cyclesPerSample) {
        double total = 0;
        for (int i = 0; i < 31; ++i) {
            // The window is symmetric about index 15, so the sine parts cancel and the cosines
            // alone give the whole response.
            total += window[i] * std::cos(2 * std::numbers::pi * cyclesPerSample * (i - 15));
        }
        return std::abs(total);
    };
    double highest = 0;
    // The steps run from 0.1 to 0.5 cycles per sample, the highest frequency there is. They start
    // beyond the main lobe, which for this length and attenuation ends near 0.08.
    for (int step = 100; step <= 500; ++step) {
        highest = std::max(highest, response(step / 1000.0));
    }
    // Side lobes are measured against the response at frequency 0, the top of the main lobe.
    EXPECT_NEAR(20 * std::log10(highest / response(0)), -60, 0.1);
}

TEST(Windows, ParametersThatGiveNoWindowAreLogicErrors) {
    float w[5];
    EXPECT_TRUE(throwsError<LogicError>([&] { dolphChebyshevWindow(w, 4, 60); },
                                        "ERROR: Dolph-Chebyshev Window must have an odd length."));
    EXPECT_TRUE(throwsError<DomainError>([&] { dolphChebyshevWindow(w, 5, -1); }));
    EXPECT_TRUE(throwsError<LogicError>([&] { gaussianWindow(w, 4, 0); }));
    EXPECT_TRUE(throwsError<LogicError>([&] { tukeyWindow(w, 5, 1e30F); }));
    // NaN makes every ordered comparison false, so a check such as "below 0" alone would let it
    // pass. The five functions share one signature and can stand in one list.
    for (const auto generate :
         {blackmanWindow, gaussianWindow, kaiserWindow, tukeyWindow, dolphChebyshevWindow}) {
        EXPECT_TRUE(throwsError<LogicError>([&] { generate(w, 5, NAN); }));
    }
}

}  // namespace

}  // namespace audizzle
