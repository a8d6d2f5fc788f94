#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/elementary.h"

namespace platform {
namespace {

// The truth comes from the C library in a wider type: long double for the double functions, whose
// 64 bits leave an error of 1/2048 of a double's unit, and double for the float ones.

// x = 1.m * 2^e for every e from `lowest` to `highest` and some m at each, the first being 1.
template <typename Real>
std::vector<Real> everyExponent(int lowest, int highest, int perExponent = 97) {
    std::vector<Real> values;
    std::uint64_t random = 1;
    for (int e = lowest; e <= highest; ++e) {
        for (int i = 0; i < perExponent; ++i) {
            random = random * 6364136223846793005U + 1442695040888963407U;
            const long double m =
                i == 0 ? 1 : 1 + static_cast<long double>(random >> 11) * 0x1p-53L;
            values.push_back(static_cast<Real>(std::ldexp(m, e)));
        }
    }
    return values;
}

// Units in the last place of `Real`, at the exact value.
template <typename Real>
long double ulpsOff(Real got, long double exact) {
    const auto rounded = static_cast<Real>(exact);
    if (std::isnan(exact) || std::isinf(rounded)) {
        return std::isnan(got) == std::isnan(exact) && (std::isnan(got) || got == rounded) ? 0
                                                                                           : 1e9;
    }
    constexpr int kDigits = std::numeric_limits<Real>::digits;
    constexpr int kLowest = std::numeric_limits<Real>::min_exponent - kDigits;
    const int exponent = exact == 0 ? kLowest : std::ilogb(exact) + 1 - kDigits;
    return std::fabs(static_cast<long double>(got) - exact) /
           std::ldexp(1.0L, std::max(exponent, kLowest));
}

std::string text(double x) {
    std::ostringstream stream;
    stream << std::setprecision(17) << x;
    return stream.str();
}

struct Worst {
    long double ulps = 0;
    std::string at;
};

template <typename Real, typename Ours, typename Exact>
Worst sweep(const std::vector<Real>& inputs, bool bothSigns, Ours ours, Exact exact) {
    Worst worst;
    for (const Real input : inputs) {
        for (const Real x : {input, -input}) {
            const long double error = ulpsOff<Real>(ours(x), exact(x));
            if (error > worst.ulps) {
                worst = {error, text(static_cast<double>(x))};
            }
            if (!bothSigns) {
                break;
            }
        }
    }
    return worst;
}

void report(const char* name, const Worst& worst) {
    std::cout << name << ": at most " << static_cast<double>(worst.ulps) << " ulp (at " << worst.at
              << ")\n";
    EXPECT_LT(worst.ulps, 1) << name << " at " << worst.at;
}

TEST(Elementary, EveryDoubleFunctionIsWithinAUnitOfTheExactValue) {
    const auto all = everyExponent<double>(-1074, 1023);
    const auto belowOne = everyExponent<double>(-1074, -1);
    const auto expInputs = everyExponent<double>(-1074, 9);  // to 1022, past both ends
    const auto coshInputs = everyExponent<double>(-1074, 9);
    using LongDouble = long double;

    report("exp", sweep(
                      expInputs, true, [](double x) { return exp(x); },
                      [](double x) { return std::exp(LongDouble{x}); }));
    report("log", sweep(
                      all, false, [](double x) { return log(x); },
                      [](double x) { return std::log(LongDouble{x}); }));
    report("log2", sweep(
                       all, false, [](double x) { return log2(x); },
                       [](double x) { return std::log2(LongDouble{x}); }));
    report("log10", sweep(
                        all, false, [](double x) { return log10(x); },
                        [](double x) { return std::log10(LongDouble{x}); }));
    report("sin", sweep(
                      all, true, [](double x) { return sin(x); },
                      [](double x) { return std::sin(LongDouble{x}); }));
    report("cos", sweep(
                      all, true, [](double x) { return cos(x); },
                      [](double x) { return std::cos(LongDouble{x}); }));
    report("asin", sweep(
                       belowOne, true, [](double x) { return asin(x); },
                       [](double x) { return std::asin(LongDouble{x}); }));
    report("acos", sweep(
                       belowOne, true, [](double x) { return acos(x); },
                       [](double x) { return std::acos(LongDouble{x}); }));
    report("cosh", sweep(
                       coshInputs, true, [](double x) { return cosh(x); },
                       [](double x) { return std::cosh(LongDouble{x}); }));
}

TEST(Elementary, Atan2AndPowAreWithinAUnitOfTheExactValue) {
    const auto all = everyExponent<double>(-1074, 1023, 3);
    const auto near = everyExponent<double>(-60, 60, 1);
    Worst atan2Worst;
    for (const double y : near) {
        for (const double x : all) {
            for (const auto& [sy, sx] : {std::pair{y, x}, {-y, x}, {y, -x}, {x, y}, {-x, -y}}) {
                const long double error =
                    ulpsOff(atan2(sy, sx), std::atan2(static_cast<long double>(sy), sx));
                if (error > atan2Worst.ulps) {
                    atan2Worst = {error, text(sy) + ", " + text(sx)};
                }
            }
        }
    }
    report("atan2", atan2Worst);

    // Every base, with exponents that keep the power finite, and the integers.
    Worst powWorst;
    std::uint64_t random = 1;
    for (const double x : everyExponent<double>(-1074, 1023, 31)) {
        for (int i = 0; i < 16; ++i) {
            random = random * 6364136223846793005U + 1442695040888963407U;
            const double share = static_cast<double>(random >> 11) * 0x1p-53 * 2 - 1;
            const double y = i < 4 ? i - 2.0 : share * 1020 / std::fabs(std::log2(x) + 0x1p-20);
            const long double error = ulpsOff(pow(x, y), std::pow(static_cast<long double>(x), y));
            if (error > powWorst.ulps) {
                powWorst = {error, text(x) + " ^ " + text(y)};
            }
        }
    }
    report("pow", powWorst);
}

TEST(Elementary, EveryFloatFunctionIsWithinAUnitOfTheExactValue) {
    const auto all = everyExponent<float>(-149, 127, 4001);
    const auto belowOne = everyExponent<float>(-149, -1, 4001);
    const auto expInputs = everyExponent<float>(-149, 7, 4001);

    report("float exp", sweep(
                            expInputs, true, [](float x) { return exp(x); },
                            [](float x) { return std::exp(double{x}); }));
    report("float log", sweep(
                            all, false, [](float x) { return log(x); },
                            [](float x) { return std::log(double{x}); }));
    report("float log2", sweep(
                             all, false, [](float x) { return log2(x); },
                             [](float x) { return std::log2(double{x}); }));
    report("float log10", sweep(
                              all, false, [](float x) { return log10(x); },
                              [](float x) { return std::log10(double{x}); }));
    report("float sin", sweep(
                            all, true, [](float x) { return sin(x); },
                            [](float x) { return std::sin(double{x}); }));
    report("float cos", sweep(
                            all, true, [](float x) { return cos(x); },
                            [](float x) { return std::cos(double{x}); }));
    report("float acos", sweep(
                             belowOne, true, [](float x) { return acos(x); },
                             [](float x) { return std::acos(double{x}); }));
    report("float cosh", sweep(
                             expInputs, true, [](float x) { return cosh(x); },
                             [](float x) { return std::cosh(double{x}); }));

    Worst powWorst;
    std::uint64_t random = 1;
    for (const float x : everyExponent<float>(-149, 127, 401)) {
        for (int i = 0; i < 16; ++i) {
            random = random * 6364136223846793005U + 1442695040888963407U;
            const double share = static_cast<double>(random >> 11) * 0x1p-53 * 2 - 1;
            const auto y = static_cast<float>(
                i < 4 ? i - 2.0 : share * 140 / std::fabs(std::log2(x) + 0x1p-10));
            const long double error = ulpsOff(pow(x, y), std::pow(double{x}, double{y}));
            if (error > powWorst.ulps) {
                powWorst = {error, text(x) + " ^ " + text(y)};
            }
        }
    }
    report("float pow", powWorst);
}

// Results are stored for years, so a function's bits may change only on purpose: a change of
// coefficient, of evaluation order or of compiler options (a fused multiply-add) shows here.
TEST(Elementary, EachFunctionGivesThePinnedBits) {
    const auto digestOf = [](auto function, const auto& inputs) {
        std::uint64_t digest = 0xcbf29ce484222325U;
        for (const auto x : inputs) {
            digest = (digest ^ std::bit_cast<std::uint64_t>(static_cast<double>(function(x)))) *
                     0x100000001b3U;
        }
        return digest;
    };
    const auto withNegatives = [](auto values) {
        const std::size_t size = values.size();
        for (std::size_t i = 0; i < size; ++i) {
            values.push_back(-values[i]);
        }
        return values;
    };
    const auto doubles = withNegatives(everyExponent<double>(-1074, 1023, 5));
    const auto smallDoubles = withNegatives(everyExponent<double>(-1074, 9, 5));
    const auto unitDoubles = withNegatives(everyExponent<double>(-1074, -1, 5));
    const auto floats = withNegatives(everyExponent<float>(-149, 127, 101));
    const auto smallFloats = withNegatives(everyExponent<float>(-149, 6, 101));
    const auto unitFloats = withNegatives(everyExponent<float>(-149, -1, 101));
    const auto hex = [](std::uint64_t value) {
        std::ostringstream stream;
        stream << std::hex << value;
        return stream.str();
    };
    const std::pair<std::uint64_t, const char*> digests[] = {
        {digestOf([](double x) { return exp(x); }, smallDoubles), "9defda2f2d2c1188"},
        {digestOf([](double x) { return log(x); }, doubles), "d9f483d18240e687"},
        {digestOf([](double x) { return log10(x); }, doubles), "a7518fc60f9a708b"},
        {digestOf([](double x) { return log2(x); }, doubles), "753a43539514c200"},
        {digestOf([](double x) { return pow(x, 0.4); }, doubles), "d8d2d6f3ae79e24f"},
        {digestOf([](double x) { return pow(1.5, x); }, smallDoubles), "5a1ef8b0345f9249"},
        {digestOf([](double x) { return sin(x); }, doubles), "46dbcc41dcf9a6d9"},
        {digestOf([](double x) { return cos(x); }, doubles), "6ebe4dc3bf32d77d"},
        {digestOf([](double x) { return atan2(x, 1.5); }, doubles), "2cdd9bc9f6746a4d"},
        {digestOf([](double x) { return asin(x); }, unitDoubles), "5f39f727afa1619d"},
        {digestOf([](double x) { return acos(x); }, unitDoubles), "f7cdac283dcbde2b"},
        {digestOf([](double x) { return cosh(x); }, smallDoubles), "c496c1f71f753b59"},
        {digestOf([](float x) { return exp(x); }, smallFloats), "798f562c04a8bf05"},
        {digestOf([](float x) { return log(x); }, floats), "cc0b885aab98c52d"},
        {digestOf([](float x) { return log10(x); }, floats), "1cb2d348eb98c52d"},
        {digestOf([](float x) { return log2(x); }, floats), "c6f9a5096b98c52d"},
        {digestOf([](float x) { return pow(x, 0.33333334F); }, floats), "b98ce667cb98c52d"},
        {digestOf([](float x) { return pow(0.5F, x); }, smallFloats), "1b13f66664a8bf05"},
        {digestOf([](float x) { return sin(x); }, floats), "aa20e17c0b98c52d"},
        {digestOf([](float x) { return cos(x); }, floats), "c19d95254b98c52d"},
        {digestOf([](float x) { return acos(x); }, unitFloats), "73f6c30b2124c12d"},
        {digestOf([](float x) { return cosh(x); }, smallFloats), "c57bad6384a8bf05"},
    };
    int row = 0;
    for (const auto& [digest, pinned] : digests) {
        EXPECT_EQ(hex(digest), pinned) << "row " << row++;
    }
}

// Doubles that lie nearest to a multiple of pi/2, where a reduction that keeps too few bits of pi
// loses all of the result, and both sides of the switch to the long reduction.
TEST(Elementary, AnglesNearestToQuarterTurnsKeepTheirDigits) {
    for (const double x : {std::ldexp(6381956970095103.0, 797), 0x1.6ac5b262ca1ffp+849, 0x1p1023,
                           std::numeric_limits<double>::max(), 0x1.921fb54442d18p+20,
                           0x1.921fb54442d19p+20, 0x1.921fb54442d18p+0, 103993.0, 355.0}) {
        for (const double angle : {x, -x}) {
            const long double wide = angle;
            EXPECT_LT(ulpsOff(sin(angle), std::sin(wide)), 1) << angle;
            EXPECT_LT(ulpsOff(cos(angle), std::cos(wide)), 1) << angle;
        }
    }
}

// Logarithms of powers of their base, and powers with integer exponents, are exact, as the
// quantisers and the number formatter need.
TEST(Elementary, ExactResultsAreExact) {
    double power = 1;
    for (int k = 0; k <= 22; ++k, power *= 10) {
        EXPECT_EQ(log10(power), k);
        EXPECT_EQ(pow(10.0, k), power);
        EXPECT_EQ(log10(static_cast<float>(power)), static_cast<float>(k)) << k;
    }
    for (int k = -1074; k <= 1023; ++k) {
        EXPECT_EQ(log2(std::ldexp(1.0, k)), k);
        EXPECT_EQ(pow(2.0, k), std::ldexp(1.0, k));
    }
    for (int k = -149; k <= 127; ++k) {
        EXPECT_EQ(log2(std::ldexp(1.0F, k)), static_cast<float>(k));
        EXPECT_EQ(pow(2.0F, static_cast<float>(k)), std::ldexp(1.0F, k));
    }
    EXPECT_EQ(pow(3.0, 3.0), 27);
    EXPECT_EQ(pow(-2.0F, 3.0F), -8);
    EXPECT_EQ(exp(0.0), 1);
    EXPECT_EQ(log(1.0F), 0);
    EXPECT_EQ(cos(0.0), 1);
    EXPECT_EQ(acos(1.0), 0);
}

// What C's annex F says of the special values, bit for bit (the sign of a zero counts).
TEST(Elementary, SpecialValuesGiveWhatTheCStandardSays) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double tiny = std::numeric_limits<double>::denorm_min();
    const auto same = [](double got, double want) {
        return std::isnan(want)
                   ? std::isnan(got)
                   : std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want);
    };
    struct Case {
        const char* what;
        double got;
        double want;
    };
    const Case cases[] = {
        {"exp(-inf)", exp(-inf), 0},
        {"exp(inf)", exp(inf), inf},
        {"exp(nan)", exp(nan), nan},
        {"exp(-0)", exp(-0.0), 1},
        {"exp(710)", exp(710.0), inf},
        {"exp(-746)", exp(-746.0), 0},
        {"exp(-745)", exp(-745.0), tiny},
        {"log(0)", log(0.0), -inf},
        {"log(-0)", log(-0.0), -inf},
        {"log(-1)", log(-1.0), nan},
        {"log(inf)", log(inf), inf},
        {"log(-inf)", log(-inf), nan},
        {"log(nan)", log(nan), nan},
        {"log(1)", log(1.0), 0},
        {"log(denorm_min)", log(tiny), -744.44007192138126},
        {"log10(0)", log10(0.0), -inf},
        {"log2(-tiny)", log2(-tiny), nan},
        {"sin(-0)", sin(-0.0), -0.0},
        {"sin(inf)", sin(inf), nan},
        {"sin(nan)", sin(nan), nan},
        {"sin(tiny)", sin(tiny), tiny},
        {"cos(-inf)", cos(-inf), nan},
        {"cos(-0)", cos(-0.0), 1},
        {"asin(-0)", asin(-0.0), -0.0},
        {"asin(1.5)", asin(1.5), nan},
        {"acos(-1)", acos(-1.0), 3.141592653589793},
        {"acos(nan)", acos(nan), nan},
        {"atan2(0, -0)", atan2(0.0, -0.0), 3.141592653589793},
        {"atan2(-0, -0)", atan2(-0.0, -0.0), -3.141592653589793},
        {"atan2(-0, 0)", atan2(-0.0, 0.0), -0.0},
        {"atan2(1, 0)", atan2(1.0, 0.0), 1.5707963267948966},
        {"atan2(inf, -inf)", atan2(inf, -inf), 2.356194490192345},
        {"atan2(-1, inf)", atan2(-1.0, inf), -0.0},
        {"atan2(1, -inf)", atan2(1.0, -inf), 3.141592653589793},
        {"atan2(nan, 1)", atan2(nan, 1.0), nan},
        {"atan2(max, tiny)", atan2(1.7976931348623157e308, tiny), 1.5707963267948966},
        {"cosh(-inf)", cosh(-inf), inf},
        {"cosh(nan)", cosh(nan), nan},
        {"cosh(711)", cosh(711.0), inf},
        {"pow(nan, 0)", pow(nan, 0.0), 1},
        {"pow(1, nan)", pow(1.0, nan), 1},
        {"pow(-1, inf)", pow(-1.0, inf), 1},
        {"pow(0.5, -inf)", pow(0.5, -inf), inf},
        {"pow(2, -inf)", pow(2.0, -inf), 0},
        {"pow(-0, -3)", pow(-0.0, -3.0), -inf},
        {"pow(-0, -2)", pow(-0.0, -2.0), inf},
        {"pow(-0, 3)", pow(-0.0, 3.0), -0.0},
        {"pow(-0, 0.5)", pow(-0.0, 0.5), 0},
        {"pow(-inf, 3)", pow(-inf, 3.0), -inf},
        {"pow(-inf, -3)", pow(-inf, -3.0), -0.0},
        {"pow(-inf, 2)", pow(-inf, 2.0), inf},
        {"pow(inf, -1)", pow(inf, -1.0), 0},
        {"pow(-8, 1/3)", pow(-8.0, 1 / 3.0), nan},
        {"pow(-2, 2^53 + 2)", pow(-2.0, 0x1p53 + 2), inf},
        {"pow(-0.5, 2^60)", pow(-0.5, 0x1p60), 0},
        {"pow(-2, 1025)", pow(-2.0, 1025.0), -inf},
        {"pow(2, -1074)", pow(2.0, -1074.0), tiny},
        {"pow(2, -1076)", pow(2.0, -1076.0), 0},
        {"pow(-1, 2^1000)", pow(-1.0, 0x1p1000), 1},
        {"pow(-1, max)", pow(-1.0, std::numeric_limits<double>::max()), 1},
        {"pow(-1, -max)", pow(-1.0, -std::numeric_limits<double>::max()), 1},
        {"pow(-1, 2^53 - 1)", pow(-1.0, 0x1p53 - 1), -1},
        {"pow(-1, -2^52 - 1)", pow(-1.0, -0x1p52 - 1), -1},
        {"pow(-1, 2.5)", pow(-1.0, 2.5), nan},
        {"pow(-1.5, 2^1000)", pow(-1.5, 0x1p1000), inf},
        {"pow(-1.5, -max)", pow(-1.5, -std::numeric_limits<double>::max()), 0},
        {"float exp(nan)", exp(std::numeric_limits<float>::quiet_NaN()), nan},
        {"float exp(89)", exp(89.0F), inf},
        {"float exp(-104)", exp(-104.0F), 0},
        {"float log(-0)", log(-0.0F), -inf},
        {"float log(-1)", log(-1.0F), nan},
        {"float log10(inf)", log10(std::numeric_limits<float>::infinity()), inf},
        {"float pow(-0, -1)", pow(-0.0F, -1.0F), -inf},
        {"float pow(0, 0)", pow(0.0F, 0.0F), 1},
        {"float pow(-2, 0.5)", pow(-2.0F, 0.5F), nan},
        {"float pow(2, 128)", pow(2.0F, 128.0F), inf},
        {"float pow(2, -151)", pow(2.0F, -151.0F), 0},
        {"float sin(-0)", sin(-0.0F), -0.0},
        {"float pow(-1, max)", pow(-1.0F, std::numeric_limits<float>::max()), 1},
        {"float pow(-1, -2^24 - 2)", pow(-1.0F, -0x1p24F - 2), 1},
        {"float pow(-1, 2^24 - 1)", pow(-1.0F, 0x1p24F - 1), -1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(c.got, c.want)) << c.what << " is " << c.got << ", not " << c.want;
    }
}

// A NaN passes through every function with its sign and payload, as it does through arithmetic.
TEST(Elementary, NaNsKeepTheirPayload) {
    const auto nan = std::bit_cast<double>(0xfff8'0000'0000'1234U);
    const auto nanF = std::bit_cast<float>(0xffc0'1234U);
    for (const double got : {exp(nan), log(nan), log2(nan), log10(nan), sin(nan), cosh(nan)}) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(nan));
    }
    for (const float got : {log(nanF), log2(nanF), log10(nanF), exp(nanF)}) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(nanF));
    }
}

}  // namespace
}  // namespace platform
