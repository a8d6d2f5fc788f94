/*
 * Measures the platform's elementary functions against more precise references, at their edges and
 * over all exponents, and pins their exact bits. Inputs come from generators with fixed seeds, so
 * each run tries the same ones. `ulpsOff` or `Mpfr` turns a result into its distance from the
 * exact value in units in the last place; `sweep` keeps the worst, and `report` prints it and
 * holds it to its bound. In namespace platform a plain `exp(x)` is the function under test and
 * `std::exp` the reference, so the qualifier decides what is measured. The last tests compare with
 * exact results, special values and NaNs.
 */
#include <gmock/gmock.h>
#include <mpfr.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/elementary.h"

namespace platform {
namespace {

// The sweeps take their truth from the C library in a wider type: long double for the double
// functions, whose 64 bits leave an error of 1/2048 of a double's unit, well inside the bound, and
// double for the float ones, but long double where the exact value lies near a half. At the edges,
// where a result must be the correctly rounded one, the truth comes from MPFR.

// x = 1.m * 2^e for every e from `lowest` to `highest` and some m at each, the first being 1.
template <typename Real>
std::vector<Real> everyExponent(int lowest, int highest, int perExponent = 97) {
    std::vector<Real> values;
    // A fixed start for a linear congruential sequence modulo 2^64, where the unsigned overflow is
    // meant. The pinned digests below rest on these inputs, so a change of the sequence changes
    // them too.
    std::uint64_t random = 1;
    for (int e = lowest; e <= highest; ++e) {
        for (int i = 0; i < perExponent; ++i) {
            random = random * 6364136223846793005U + 1442695040888963407U;
            // The shift keeps the upper 53 bits, which the factor brings into [0, 1), so m lies in
            // [1, 2). The first m at each exponent is exactly 1, which puts every power of two
            // among the inputs.
            const long double m =
                i == 0 ? 1 : 1 + static_cast<long double>(random >> 11) * 0x1p-53L;
            // The conversion rounds to `Real`. Among the subnormals few values are left: at e =
            // -1074 an m of 1.3 gives 2^-1074 and one of 1.7 gives 2^-1073, so inputs repeat
            // there.
            values.push_back(static_cast<Real>(std::ldexp(m, e)));
        }
    }
    return values;
}

// Units in the last place of `Real`, at the exact value.
template <typename Real>
long double ulpsOff(Real got, long double exact) {
    // Used to find where the exact value, though finite in the wider type, is infinite in `Real`.
    const auto rounded = static_cast<Real>(exact);
    // Units mean nothing at a NaN or an infinity, so the result either agrees, which counts as 0,
    // or is given an error far above any bound.
    if (std::isnan(exact) || std::isinf(rounded)) {
        return std::isnan(got) == std::isnan(exact) && (std::isnan(got) || got == rounded) ? 0
                                                                                           : 1e9;
    }
    constexpr int kDigits = std::numeric_limits<Real>::digits;
    // The exponent of the smallest subnormal: -1021 - 53 = -1074 for double, -125 - 24 = -149 for
    // float.
    constexpr int kLowest = std::numeric_limits<Real>::min_exponent - kDigits;
    // The exponent of one unit at the exact value: for 1.5 as a double, 0 + 1 - 53 = -52. Zero is
    // taken apart because `ilogb` has no exponent to give for it.
    const int exponent = exact == 0 ? kLowest : std::ilogb(exact) + 1 - kDigits;
    // Subnormals all share the unit 2^kLowest, so the exponent isn't allowed to go below that.
    return std::fabs(static_cast<long double>(got) - exact) /
           std::ldexp(1.0L, std::max(exponent, kLowest));
}

// Seventeen significant digits are enough to identify any double, so an input printed in a failure
// can be tried again exactly.
std::string text(double x) {
    std::ostringstream stream;
    stream << std::setprecision(17) << x;
    return stream.str();
}

// What the header promises: the largest error of a double function, and of a float one, which is
// the exact value rounded but where that lies within a hair of a half.
constexpr double kDoubleBound = 0.85;
// A correctly rounded result may already be half a unit off, so the part above 0.5 is all that a
// function is allowed of its own.
constexpr double kFloatBound = 0.5 + 3e-9;
constexpr double kFloatPowBound = 0.5 + 2e-5;

// The largest error seen, and the header's bound for it.
struct Worst {
    // Has no default: each `Worst` is made with the bound it will be held to, and `sweep` carries
    // it over when it replaces the rest.
    double bound;
    long double ulps = 0;
    std::string at;
};

// Runs `ours` and `exact` over the inputs and returns the largest error with the input that gave
// it. `exact` returns long double, and `Real` picks the bound. With `bothSigns` each input is
// tried negated too.
template <typename Real, typename Ours, typename Exact>
Worst sweep(const std::vector<Real>& inputs, bool bothSigns, Ours ours, Exact exact) {
    Worst worst{std::is_same_v<Real, float> ? kFloatBound : kDoubleBound};
    for (const Real input : inputs) {
        for (const Real x : {input, -input}) {
            const long double error = ulpsOff<Real>(ours(x), exact(x));
            // Strictly greater, so the first of several equal errors is kept; if every result is
            // exact, `at` stays empty.
            if (error > worst.ulps) {
                worst = {worst.bound, error, text(static_cast<double>(x))};
            }
            // For functions of positive arguments, such as the logarithms: the loop ends after the
            // input itself.
            if (!bothSigns) {
                break;
            }
        }
    }
    return worst;
}

// Prints the worst error even when the test passes, so a loss of accuracy within the bound can be
// seen.
void report(const char* name, const Worst& worst) {
    std::cout << name << ": at most " << std::setprecision(10) << static_cast<double>(worst.ulps)
              << " ulp (at " << worst.at << ")\n";
    EXPECT_LE(worst.ulps, worst.bound) << name << " at " << worst.at;
}

// Exact values from MPFR, to 256 bits, and a result's distance from them.
class Mpfr {
public:
    using Unary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

    // The null pointer ends the variable argument list and must have pointer type; a plain 0 would
    // be passed as an int. The four numbers are made once and used again for each result, as
    // making them allocates.
    Mpfr() { mpfr_inits2(256, x_, y_, exact_, difference_, static_cast<mpfr_ptr>(nullptr)); }
    ~Mpfr() { mpfr_clears(x_, y_, exact_, difference_, static_cast<mpfr_ptr>(nullptr)); }
    // A copy would hold the same MPFR memory and clear it a second time.
    Mpfr(const Mpfr&) = delete;
    Mpfr& operator=(const Mpfr&) = delete;

    // Units in the last place of `Real` by which `got` misses f(x), as ulpsOff above.
    template <typename Real>
    double ulpsOff(Real got, Unary f, double x) {
        // Exact, since 256 bits hold any double, and so any float widened to one. The rounding
        // mode has no effect here.
        mpfr_set_d(x_, x, MPFR_RNDN);
        f(exact_, x_, MPFR_RNDN);
        return distance(got);
    }

    template <typename Real>
    double ulpsOff(Real got, Binary f, double x, double y) {
        mpfr_set_d(x_, x, MPFR_RNDN);
        mpfr_set_d(y_, y, MPFR_RNDN);
        // Leaves the exact value in `exact_`, from which `distance` works; it must be called
        // straight after.
        f(exact_, x_, y_, MPFR_RNDN);
        return distance(got);
    }

private:
    // A result other than the correctly rounded one is more than half a unit off, though the
    // difference may round to a half.
    template <typename Real>
    double distance(Real got) {
        // Rounds the 256-bit value straight to the type of the result. Going to float by way of
        // double would round twice and could give the wrong neighbour.
        const double rounded = std::is_same_v<Real, float> ? mpfr_get_flt(exact_, MPFR_RNDN)
                                                           : mpfr_get_d(exact_, MPFR_RNDN);
        if (std::isnan(rounded) || std::isnan(got) || std::isinf(rounded) || std::isinf(got)) {
            return std::isnan(got) == std::isnan(rounded) && (std::isnan(got) || got == rounded)
                       ? 0
                       : 1e9;
        }
        constexpr int kDigits = std::numeric_limits<Real>::digits;
        constexpr long kLowest = std::numeric_limits<Real>::min_exponent - kDigits;
        // MPFR's significand lies in [1/2, 1), so its exponent is one more than that of `ilogb`:
        // 1.5 is 0.75 * 2^1, and 1 - 53 gives -52 as in `ulpsOff` above. Zero has no exponent and
        // is taken apart.
        const long exponent = mpfr_zero_p(exact_) != 0 ? kLowest : mpfr_get_exp(exact_) - kDigits;
        mpfr_set_d(difference_, got, MPFR_RNDN);
        // The subtraction is done in 256 bits, so a result that agrees in all its digits still
        // shows its true distance from the exact value.
        mpfr_sub(difference_, difference_, exact_, MPFR_RNDN);
        // Multiplies by 2^-exponent, which turns the difference into units; a power of two changes
        // no digit of it.
        mpfr_mul_2si(difference_, difference_, -std::max(exponent, kLowest), MPFR_RNDN);
        const double ulps = std::fabs(mpfr_get_d(difference_, MPFR_RNDN));
        // Raises the error of a wrongly rounded result to just above 0.5, so a bound of exactly
        // 0.5 accepts the correctly rounded result and no other.
        return got == rounded ? ulps : std::max(ulps, std::nextafter(0.5, 1.0));
    }

    mpfr_t x_;
    mpfr_t y_;
    mpfr_t exact_;
    mpfr_t difference_;
};

// Near the odd multiples of pi/4, where the reduced angle is largest and sin and cos err most:
// the first eight and some far out, and the worst that a longer search against MPFR found.
std::vector<double> nearEighthTurns() {
    std::vector<double> values = {0x1.66243cebe039cp+5, 0x1.2d97c7f799397p+1, 0x1.921fc500b4bb3p-1};
    std::uint64_t random = 1;
    for (int i = 0; i < 16384; ++i) {
        random = random * 6364136223846793005U + 1442695040888963407U;
        // For odd `i` the shift leaves 20 bits, so the angles far out reach about 2^21 times pi/4.
        const auto turns = static_cast<double>(i % 2 == 0 ? i % 8 : random >> 44);
        random = random * 6364136223846793005U + 1442695040888963407U;
        const double share = static_cast<double>(random >> 11) * 0x1p-53 * 2 - 1;
        // An odd multiple of pi/4, moved by a relative amount of up to 2^-1 for `i % 30` of 0 and
        // down to 2^-30 for 29. The inputs so crowd towards the multiple without missing its wider
        // surroundings.
        values.push_back((2 * turns + 1) * 0x1.921fb54442d18p-1 *
                         (1 + std::ldexp(share, -1 - i % 30)));
    }
    return values;
}

TEST(Elementary, EveryDoubleFunctionIsWithinAUnitOfTheExactValue) {
    // From the smallest subnormal to the largest exponent: 2098 exponents with 97 values each.
    const auto all = everyExponent<double>(-1074, 1023);
    auto angles = all;
    const auto eighths = nearEighthTurns();
    angles.insert(angles.end(), eighths.begin(), eighths.end());
    // The arguments of asin and acos in size, for the sweep adds the negative ones.
    const auto belowOne = everyExponent<double>(-1074, -1);
    const auto expInputs = everyExponent<double>(-1074, 9);  // to 1022, past both ends
    const auto coshInputs = everyExponent<double>(-1074, 9);
    using LongDouble = long double;

    // `LongDouble{x}` makes the call choose the long double overload; with a plain double the
    // reference would be no better than the function tested.
    report("exp", sweep(
                      expInputs, true, [](double x) { return exp(x); },
                      [](double x) { return std::exp(LongDouble{x}); }));
    // Swept without negative inputs, for which a logarithm is NaN; those are among the special
    // values below.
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
                      angles, true, [](double x) { return sin(x); },
                      [](double x) { return std::sin(LongDouble{x}); }));
    report("cos", sweep(
                      angles, true, [](double x) { return cos(x); },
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
    // With one value at each exponent these are the exact powers of two from 2^-60 to 2^60.
    const auto near = everyExponent<double>(-60, 60, 1);
    Worst atan2Worst{kDoubleBound};
    for (const double y : near) {
        for (const double x : all) {
            // Each pair is tried in several quadrants and with its arguments exchanged, so both
            // very large and very small quotients y / x occur, and the ones that overflow or
            // underflow too.
            for (const auto& [sy, sx] : {std::pair{y, x}, {-y, x}, {y, -x}, {x, y}, {-x, -y}}) {
                const long double error =
                    ulpsOff(atan2(sy, sx), std::atan2(static_cast<long double>(sy), sx));
                if (error > atan2Worst.ulps) {
                    atan2Worst = {atan2Worst.bound, error, text(sy) + ", " + text(sx)};
                }
            }
        }
    }
    report("atan2", atan2Worst);

    // Every base, with exponents that keep the power finite, and the integers.
    Worst powWorst{kDoubleBound};
    std::uint64_t random = 1;
    for (const double x : everyExponent<double>(-1074, 1023, 31)) {
        for (int i = 0; i < 16; ++i) {
            random = random * 6364136223846793005U + 1442695040888963407U;
            const double share = static_cast<double>(random >> 11) * 0x1p-53 * 2 - 1;
            // The first four exponents are -2, -1, 0 and 1. The others are scaled to the base: for
            // x = 8, whose log2 is 3, they reach about 340 either way, and 8^340 is 2^1020, just
            // inside the range. The small term keeps the divisor from being 0 at x = 1.
            const double y = i < 4 ? i - 2.0 : share * 1020 / std::fabs(std::log2(x) + 0x1p-20);
            // The small integer exponents may still overflow: the smallest subnormal to the power
            // -2 is infinite as a double. `ulpsOff` then expects an infinity.
            const long double error = ulpsOff(pow(x, y), std::pow(static_cast<long double>(x), y));
            if (error > powWorst.ulps) {
                powWorst = {powWorst.bound, error, text(x) + " ^ " + text(y)};
            }
        }
    }
    report("pow", powWorst);
}

// The exact value of a float function: double precision settles it but within 2^-27 units of a
// half, where long double does, to 2^-40.
template <typename Function>
auto exactly(Function function) {
    return [=](float x) {
        // Called with a double here and perhaps with a long double below, so `function` has to be
        // generic over its argument, as the lambdas with `auto` are.
        const double wide = function(double{x});
        // How far the double result lies from its nearest float, from 0 to 0.5 units. Close to 0.5
        // the double's own error could put it on the wrong side of the half.
        const long double fromRounded = ulpsOff<float>(static_cast<float>(wide), wide);
        // A float's unit is 2^29 units of a double, so 2^-27 of it is four of those, left for the
        // error of the double function. Any value farther from a half is on the right side of it.
        return std::fabs(fromRounded - 0.5L) < 0x1p-27L ? function(static_cast<long double>(x))
                                                        : static_cast<long double>(wide);
    };
}

// The same sweep as for double, with about a million inputs for each full range, against the
// tighter float bound. `exactly` gives the reference, so the slower long double is needed for few
// of them.
TEST(Elementary, EveryFloatFunctionIsWithinAUnitOfTheExactValue) {
    // The inputs whose exact value lies within 3e-9 units of a half, which every float tried
    // shows: of exp, log, log10, sin, cos, acos and cosh, in that order. A few of log, log10, sin,
    // cos and acos give the other neighbour.
    constexpr std::array kNearHalves = {
        -0x1.d2259ap+3F, 0x1.917748p-100F, 0x1.390ffp-93F,   0x1.22d57p-65F,   0x1.98496ep-39F,
        0x1.b97c7p-14F,  0x1.827a74p-7F,   0x1.f0ddep-8F,    0x1.2f1fd6p+3F,   0x1.cb534cp+13F,
        0x1.c09d7cp+27F, 0x1.bacb4ap+25F,  0x1.d1309cp+62F,  0x1.5190cp+78F,   0x1.b121a6p+76F,
        0x1.6351d8p+95F, 0x1.cfd86ep+116F, 0x1.9a99dp-107F,  0x1.218c0ep-99F,  0x1.fddcf4p-98F,
        0x1.1727b8p-91F, 0x1.5cf1a6p-88F,  0x1.292424p-33F,  0x1.f451d2p+5F,   0x1.0f399cp+7F,
        0x1.7bdb9p+12F,  0x1.fe9bb8p+28F,  0x1.0acfc8p+67F,  0x1.9be058p+65F,  0x1.4d83bap+70F,
        0x1.207a4ap+76F, 0x1.b25878p+95F,  0x1.e35bc6p+7F,   0x1.33333p+13F,   0x1.95f654p+44F,
        0x1.411b04p+63F, 0x1.524856p+80F,  0x1.487e0cp+103F, 0x1.b559b6p+117F, 0x1p-12F,
        0x1.20ffccp-7F,  0x1.ca46bap+44F,  0x1.887814p+51F,  0x1.4555p+51F,    0x1.e072ecp+67F,
        0x1.3170fp+63F,  0x1.2b9622p+67F,  0x1.119ae6p+115F, 0x1.96344ep+117F, 0x1.110b46p-26F,
        0x1.04c444p-12F, -0x1.80d99ap-7F,  0x1.c12a5p-5F,    0x1.deeeap-11F};
    auto all = everyExponent<float>(-149, 127, 4001);
    // The near halves are added here too, though many are greater than 1; acos of those is NaN in
    // both and counts as no error.
    auto belowOne = everyExponent<float>(-149, -1, 4001);
    all.insert(all.end(), kNearHalves.begin(), kNearHalves.end());
    belowOne.insert(belowOne.end(), kNearHalves.begin(), kNearHalves.end());
    // Up to exponent 7, so to just under 256, well past where a float exp overflows or vanishes.
    // The near halves beyond that agree as infinities or zeros.
    auto expInputs = everyExponent<float>(-149, 7, 4001);
    expInputs.insert(expInputs.end(), kNearHalves.begin(), kNearHalves.end());

    report("float exp", sweep(
                            expInputs, true, [](float x) { return exp(x); },
                            exactly([](auto x) { return std::exp(x); })));
    report("float log", sweep(
                            all, false, [](float x) { return log(x); },
                            exactly([](auto x) { return std::log(x); })));
    report("float log2", sweep(
                             all, false, [](float x) { return log2(x); },
                             exactly([](auto x) { return std::log2(x); })));
    report("float log10", sweep(
                              all, false, [](float x) { return log10(x); },
                              exactly([](auto x) { return std::log10(x); })));
    report("float sin", sweep(
                            all, true, [](float x) { return sin(x); },
                            exactly([](auto x) { return std::sin(x); })));
    report("float cos", sweep(
                            all, true, [](float x) { return cos(x); },
                            exactly([](auto x) { return std::cos(x); })));
    report("float acos", sweep(
                             belowOne, true, [](float x) { return acos(x); },
                             exactly([](auto x) { return std::acos(x); })));
    report("float cosh", sweep(
                             expInputs, true, [](float x) { return cosh(x); },
                             exactly([](auto x) { return std::cosh(x); })));

    // Every base with exponents that keep the power finite, and the integers; and first the worst
    // that a search of 20 million pairs found.
    std::vector<std::pair<float, float>> pairs = {{0x1.1a18d8p-83F, -0x1.db8718p-1F}};
    std::uint64_t random = 1;
    for (const float x : everyExponent<float>(-149, 127, 401)) {
        for (int i = 0; i < 16; ++i) {
            random = random * 6364136223846793005U + 1442695040888963407U;
            // In [-1, 1), so the exponents below take both signs.
            const double share = static_cast<double>(random >> 11) * 0x1p-53 * 2 - 1;
            // As for double, but to 2^140 in size: for x = 16 the exponents reach about 35 either
            // way, and 16^-35 is 2^-140, among the float subnormals.
            pairs.emplace_back(
                x, static_cast<float>(i < 4 ? i - 2.0
                                            : share * 140 / std::fabs(std::log2(x) + 0x1p-10)));
        }
    }
    Worst powWorst{kFloatPowBound};
    for (const auto& [x, y] : pairs) {
        // Gives the exponent the type of the base, so `exactly` can ask for the power in double
        // and again in long double, each time from the same float exponent.
        const auto power = [exponent = y](auto base) {
            return std::pow(base, decltype(base){exponent});
        };
        const long double error = ulpsOff(pow(x, y), exactly(power)(x));
        if (error > powWorst.ulps) {
            powWorst = {powWorst.bound, error, text(x) + " ^ " + text(y)};
        }
    }
    report("float pow", powWorst);
}

// Results are stored for years, so a function's bits may change only on purpose: a change of
// coefficient, of evaluation order or of compiler options (a fused multiply-add) shows here.
TEST(Elementary, EachFunctionGivesThePinnedBits) {
    // Folds all results, in order, into 64 bits. Each step is an exclusive or followed by a
    // multiplication by an odd number modulo 2^64, which can be undone, so one changed result
    // always changes the digest. Floats are widened first, which loses nothing and lets one
    // function serve both types.
    const auto digestOf = [](auto function, const auto& inputs) {
        std::uint64_t digest = 0xcbf29ce484222325U;
        for (const auto x : inputs) {
            digest = (digest ^ std::bit_cast<std::uint64_t>(static_cast<double>(function(x)))) *
                     0x100000001b3U;
        }
        return digest;
    };
    // Takes its vector by value and so leaves the caller's alone.
    const auto withNegatives = [](auto values) {
        // The size is noted first, as the vector grows in the loop; testing against
        // `values.size()` would never end.
        const std::size_t size = values.size();
        for (std::size_t i = 0; i < size; ++i) {
            values.push_back(-values[i]);
        }
        return values;
    };
    // The negative half goes to the logarithms and to pow as well, so the bits of the NaNs they
    // return there are pinned too. The number of values per exponent is part of the pin: another
    // count gives other digests.
    const auto doubles = withNegatives(everyExponent<double>(-1074, 1023, 5));
    const auto smallDoubles = withNegatives(everyExponent<double>(-1074, 9, 5));
    const auto unitDoubles = withNegatives(everyExponent<double>(-1074, -1, 5));
    const auto floats = withNegatives(everyExponent<float>(-149, 127, 101));
    const auto smallFloats = withNegatives(everyExponent<float>(-149, 6, 101));
    const auto unitFloats = withNegatives(everyExponent<float>(-149, -1, 101));
    // cosh changes formula at 22, where a move of the switch changes a result by 1/200 ulp at most
    const auto nearSwitch = everyExponent<double>(4, 4, 8192);
    // Written without leading zeros, as the pinned texts are.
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
        {digestOf([](double x) { return cosh(x); }, nearSwitch), "53dcfb3aac016860"},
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
        // Compared as text, so a failure shows the new digest in the form used in the table.
        EXPECT_EQ(hex(digest), pinned) << "row " << row++;
    }
}

// Doubles that lie nearest to a multiple of pi/2, where a reduction that keeps too few bits of pi
// loses all of the result, and both sides of the switch to the long reduction.
TEST(Elementary, AnglesNearestToQuarterTurnsKeepTheirDigits) {
    // 355 is close to 113 pi, so sin(355) is only about -0.00003: most leading digits cancel in
    // the reduction, and what remains must come from further bits of pi. The pair around 2^20
    // quarter turns are neighbouring doubles on either side of the switch.
    for (const double x : {std::ldexp(6381956970095103.0, 797), 0x1.6ac5b262ca1ffp+849, 0x1p1023,
                           std::numeric_limits<double>::max(), 0x1.921fb54442d18p+20,
                           0x1.921fb54442d19p+20, 0x1.921fb54442d18p+0, 103993.0, 355.0}) {
        for (const double angle : {x, -x}) {
            // The widening is exact, so the reference is given the same angle as the function.
            const long double wide = angle;
            EXPECT_LT(ulpsOff(sin(angle), std::sin(wide)), 1) << angle;
            EXPECT_LT(ulpsOff(cos(angle), std::cos(wide)), 1) << angle;
        }
    }
}

// The inputs on both sides of `at`: its neighbours, steps from 2^-12 of it down to an ulp, and
// where a formula changes, a sample from half of it to twice it.
template <typename Real>
std::vector<Real> bothSides(Real at, bool formulaChanges) {
    constexpr Real kInfinity = std::numeric_limits<Real>::infinity();
    std::vector<Real> inputs;
    Real below = at;
    Real above = at;
    // The first round adds `at` itself twice, the next three add its nearest neighbours on each
    // side.
    for (int i = 0; i < 4; ++i) {
        inputs.insert(inputs.end(), {below, above});
        below = std::nextafter(below, -kInfinity);
        above = std::nextafter(above, kInfinity);
    }
    // From 2^-12 of `at` to 2^-52 for a double or 2^-23 for a float. Where `at` is negative the
    // step is too, and the two sides merely change places.
    for (int k = 12; k < std::numeric_limits<Real>::digits; ++k) {
        const Real step = std::ldexp(at, -k);
        inputs.insert(inputs.end(), {at - step, at + step});
    }
    std::uint64_t random = 1;
    for (int i = 0; formulaChanges && i < 512; ++i) {
        random = random * 6364136223846793005U + 1442695040888963407U;
        const double share = static_cast<double>(random >> 11) * 0x1p-53 * 2 - 1;
        // The factor runs from 1/2 to 2 evenly in the exponent and is positive, so the sample
        // keeps the sign of `at`.
        inputs.push_back(static_cast<Real>(at * std::exp2(share)));
    }
    return inputs;
}

// One place where a function's behaviour changes, with the bound that holds on both sides of it.
template <typename Real>
struct Edge {
    const char* what;
    Real at;
    // In ulps: 0.5 at a cut-off, where the result must be the correctly rounded one; elsewhere a
    // formula changes, and a wider sample is taken.
    double bound;
    // Returns the error of one input. Being a `std::function`, it lets functions of one argument
    // and of two, with the other one fixed, stand in the same table.
    std::function<double(Mpfr&, Real)> ulpsOff;
};

template <typename Real>
void checkBothSides(const std::vector<Edge<Real>>& edges) {
    Mpfr mpfr;
    for (const Edge<Real>& edge : edges) {
        // The bound also chooses the inputs: anything above 0.5 marks a change of formula and
        // brings the wider sample.
        for (const Real x : bothSides(edge.at, edge.bound > 0.5)) {
            const double error = edge.ulpsOff(mpfr, x);
            EXPECT_LE(error, edge.bound) << edge.what << " at " << text(x);
        }
    }
}

template <typename Real>
auto of(Real (*ours)(Real), Mpfr::Unary exact) {
    // Captures by value, so the closure may outlive the call that made it, as it does in the
    // tables below.
    return [=](Mpfr& mpfr, Real x) { return mpfr.ulpsOff(ours(x), exact, x); };
}

// pow with the base or the exponent fixed.
template <typename Real>
auto powerOf(Real base) {
    // MPFR is given the same base and exponent as our pow; floats among them are widened to double
    // exactly.
    return [=](Mpfr& mpfr, Real y) { return mpfr.ulpsOff(pow(base, y), mpfr_pow, base, y); };
}

template <typename Real>
auto powerTo(Real exponent) {
    return
        [=](Mpfr& mpfr, Real x) { return mpfr.ulpsOff(pow(x, exponent), mpfr_pow, x, exponent); };
}

// Where a function changes formula, cuts off to infinity or 0, or takes a shortcut for small
// arguments, and where the exact value overflows, underflows or turns subnormal: each side is as
// good as the rest, and the cut-offs round correctly.
TEST(Elementary, BothSidesOfEachEdgeAreRight) {
    using Unary = double (*)(double);
    using UnaryF = float (*)(float);
    // The names are overloaded for double and float, so the cast picks the one to test; `of`
    // couldn't choose by itself.
    const auto expD = of<double>(static_cast<Unary>(exp), mpfr_exp);
    const auto logD = of<double>(static_cast<Unary>(log), mpfr_log);
    const auto sinD = of<double>(static_cast<Unary>(sin), mpfr_sin);
    const auto cosD = of<double>(static_cast<Unary>(cos), mpfr_cos);
    const auto asinD = of<double>(static_cast<Unary>(asin), mpfr_asin);
    const auto acosD = of<double>(static_cast<Unary>(acos), mpfr_acos);
    const auto coshD = of<double>(static_cast<Unary>(cosh), mpfr_cosh);
    // Fixes the second argument, so the row's edge is that of y; `atan2Of` fixes the first
    // instead. Over 1 the quotient is y itself, which makes the edges easy to place.
    const auto atan2Over = [](double x) {
        return [=](Mpfr& mpfr, double y) { return mpfr.ulpsOff(atan2(y, x), mpfr_atan2, y, x); };
    };
    const auto atan2Of = [](double y) {
        return [=](Mpfr& mpfr, double x) { return mpfr.ulpsOff(atan2(y, x), mpfr_atan2, y, x); };
    };
    constexpr double kWithin = kDoubleBound;
    // An overflow and the cut to infinity are separate edges. The largest argument with a finite
    // exp is about 709.78, and the cut at 709.8 lies past it, where the result is infinite on both
    // sides. A cut moved below the overflow would turn finite results into infinities and fail
    // here. At the lower end -745.13 and -745.2 stand in the same relation.
    checkBothSides<double>({
        {"exp, 1 + x below", 0x1p-54, 0.5, expD},
        {"exp, overflow", 0x1.62e42fefa39efp+9, 0.5, expD},
        {"exp, cut to infinity", 709.8, 0.5, expD},
        {"exp, subnormal", -0x1.6232bdd7abcd2p+9, kWithin, expD},
        {"exp, underflow", -0x1.74910d52d3051p+9, 0.5, expD},
        {"exp, cut to 0", -745.2, 0.5, expD},
        {"log, subnormal", 0x1p-1022, kWithin, logD},
        {"log, mantissa past the root of 2", 0x1.6a09e667f3bcdp+0, kWithin, logD},
        {"log2, mantissa past the root of 2", 0x1.6a09e667f3bcdp-3, kWithin,
         of<double>(static_cast<Unary>(log2), mpfr_log2)},
        {"log10, mantissa past the root of 2", 0x1.6a09e667f3bcdp+5, kWithin,
         of<double>(static_cast<Unary>(log10), mpfr_log10)},
        {"sin, x below", 0x1p-26, 0.5, sinD},
        {"sin, long reduction", 0x1.921fb54442d18p+20, kWithin, sinD},
        {"cos, 1 below", 0x1p-27, 0.5, cosD},
        {"cos, 1 - 2^-53 from", 0x1.6a09e667f3bcdp-27, 0.5, cosD},
        {"cos, long reduction", 0x1.921fb54442d18p+20, kWithin, cosD},
        {"atan2, y / x below", 0x1p-60, 0.5, atan2Over(1)},
        {"atan2, about 0.5 from", 0.25, kWithin, atan2Over(1)},
        {"atan2, about 1 from", 0.75, kWithin, atan2Over(1)},
        {"atan2, x / y from", 1, kWithin, atan2Over(1)},
        {"atan2, x / y from, by x", 1, kWithin, atan2Of(1)},
        {"atan2, largest y", 0x1p1023, kWithin, atan2Over(0x1p1000)},
        {"asin, x below", 0x1p-26, 0.5, asinD},
        {"asin, 1 - x^2 as (1 - x)(1 + x) from", 0.5, kWithin, asinD},
        {"asin, NaN past", 1, kWithin, asinD},
        {"acos, 1 - x^2 as (1 - x)(1 + x) from", -0.5, kWithin, acosD},
        {"acos, about 1 from", 0.8, kWithin, acosD},
        {"acos, x / y from", 0x1.6a09e667f3bcdp-1, kWithin, acosD},
        {"acos, NaN past", -1, kWithin, acosD},
        {"cosh, 1 below", 0x1p-26, kWithin, coshD},
        {"cosh, e^x / 2 from", 22, kWithin, coshD},
        {"cosh, overflow", 0x1.633ce8fb9f87ep+9, 0.5, coshD},
        {"cosh, cut to infinity", 710.5, 0.5, coshD},
        {"pow, overflow", 1024, 0.5, powerOf(2.0)},
        {"pow, exp's cut to infinity", 0x1.0001989e09c59p+10, 0.5, powerOf(2.0)},
        {"pow, cut to infinity", 0x1.0d100833432eep+10, 0.5, powerOf(2.0)},
        {"pow, subnormal", 1022, kWithin, powerOf(0.5)},
        {"pow, underflow", 1075, 0.5, powerOf(0.5)},
        {"pow, exp's cut to 0", 0x1.0cc62a81ff707p+10, 0.5, powerOf(0.5)},
        {"pow, cut to 0", 0x1.0d100833432eep+10, 0.5, powerOf(0.5)},
        {"pow, subnormal base", 0x1p-1022, kWithin, powerTo(0.75)},
        {"pow, odd exponents below", 0x1p53, 0.5, powerOf(-1.0)},
        {"pow, integer exponents from", 0x1p52, 0.5, powerOf(-1.5)},
    });
    constexpr double kWithinF = kFloatBound;
    // Laid out as for double: a float exp overflows past about 88.72 and is cut at 89, and it
    // vanishes below about -103.97 and is cut at -104.
    checkBothSides<float>({
        {"float exp, overflow", 0x1.62e42ep+6F, 0.5, of<float>(static_cast<UnaryF>(exp), mpfr_exp)},
        {"float exp, cut to infinity", 89, 0.5, of<float>(static_cast<UnaryF>(exp), mpfr_exp)},
        {"float exp, subnormal", -0x1.5d589ep+6F, kWithinF,
         of<float>(static_cast<UnaryF>(exp), mpfr_exp)},
        {"float exp, underflow", -0x1.9fe368p+6F, 0.5,
         of<float>(static_cast<UnaryF>(exp), mpfr_exp)},
        {"float exp, cut to 0", -104, 0.5, of<float>(static_cast<UnaryF>(exp), mpfr_exp)},
        {"float log, the table's ends", 1, kWithinF, of<float>(static_cast<UnaryF>(log), mpfr_log)},
        {"float log, the table's last row", 2, kWithinF,
         of<float>(static_cast<UnaryF>(log), mpfr_log)},
        {"float cosh, overflow", 0x1.65a9f8p+6F, 0.5,
         of<float>(static_cast<UnaryF>(cosh), mpfr_cosh)},
        {"float pow, overflow", 128, 0.5, powerOf(2.0F)},
        {"float pow, cut to infinity", 0x1.00ccbap+7F, 0.5, powerOf(2.0F)},
        {"float pow, underflow", 150, kFloatPowBound, powerOf(0.5F)},
        {"float pow, cut to 0", 0x1.2c14ap+7F, 0.5, powerOf(0.5F)},
        {"float pow, infinite base", std::numeric_limits<float>::max(), 0.5, powerTo(0x1p-10F)},
        {"float pow, infinite base, negative exponent", std::numeric_limits<float>::max(), 0.5,
         powerTo(-0x1p-10F)},
    });
}

// Logarithms of powers of their base, and powers with integer exponents, are exact, as the
// quantisers and the number formatter need.
TEST(Elementary, ExactResultsAreExact) {
    double power = 1;
    // Up to 10^22, the last power of ten that a double holds exactly, as 5^22 is below 2^53. One
    // step further the product would be rounded and the comparison would mean nothing.
    for (int k = 0; k <= 22; ++k, power *= 10) {
        EXPECT_EQ(log10(power), k);
        EXPECT_EQ(pow(10.0, k), power);
        // Beyond 10^10 the float is no longer the exact power, but the logarithm of the nearest
        // float still has to round to `k`.
        EXPECT_EQ(log10(static_cast<float>(power)), static_cast<float>(k)) << k;
    }
    // Every power of two that a double has, with the subnormals, where a logarithm must first
    // normalise its argument to be exact.
    for (int k = -1074; k <= 1023; ++k) {
        EXPECT_EQ(log2(std::ldexp(1.0, k)), k);
        EXPECT_EQ(pow(2.0, k), std::ldexp(1.0, k));
    }
    // The same for float, whose range ends at 2^-149 and 2^127.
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
    // Compares the bits, because 0.0 == -0.0 would let a wrong sign pass. For a NaN any NaN will
    // do; the payloads have a test of their own.
    const auto same = [](double got, double want) {
        return std::isnan(want)
                   ? std::isnan(got)
                   : std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(want);
    };
    // Float results are widened to double for the table, which keeps infinities, NaNs and the sign
    // of zero.
    struct Case {
        const char* what;
        double got;
        double want;
    };
    // The finite arguments near a limit are chosen by rounding: e^-745 is about 2^-1074.8, more
    // than half the smallest subnormal, and gives that; e^-746 is about 2^-1076.3 and gives 0. For
    // powers of -1 the parity counts: 2^53 - 1 is odd and gives -1, while every double from 2^53
    // on is even and gives 1.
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
        // Both values are printed, though a zero of the wrong sign is best told from the case's
        // name and the signs shown.
        EXPECT_TRUE(same(c.got, c.want)) << c.what << " is " << c.got << ", not " << c.want;
    }
}

// A NaN passes through every function with its sign and payload, as it does through arithmetic,
// whichever argument it is.
TEST(Elementary, NaNsKeepTheirPayload) {
    // A quiet NaN with its sign set and a payload of 0x1234. A signalling one would be changed by
    // the first arithmetic done on it, and a NaN made afresh by an invalid operation would lack
    // the payload.
    const auto nan = std::bit_cast<double>(0xfff8'0000'0000'1234U);
    const auto nanF = std::bit_cast<float>(0xffc0'1234U);
    // The functions of two arguments get the NaN in each place in turn. pow(nan, 0) and pow(1,
    // nan) are absent, because they are 1 and not NaN.
    const double doubles[] = {exp(nan),      log(nan),        log2(nan),       log10(nan),
                              sin(nan),      cos(nan),        asin(nan),       acos(nan),
                              cosh(nan),     atan2(nan, 1.5), atan2(1.5, nan), pow(nan, 1.5),
                              pow(1.5, nan), pow(-2.0, nan),  pow(nan, -3.0)};
    for (std::size_t i = 0; i < std::size(doubles); ++i) {
        // The bits are compared because a NaN is equal to nothing, not even to itself.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(doubles[i]), std::bit_cast<std::uint64_t>(nan)) << i;
    }
    // For floats the 32 bits themselves must come back, even if a function works in double inside
    // and converts the result.
    const float floats[] = {exp(nanF),       log(nanF),       log2(nanF),      log10(nanF),
                            sin(nanF),       cos(nanF),       acos(nanF),      cosh(nanF),
                            pow(nanF, 1.5F), pow(1.5F, nanF), pow(-2.0F, nanF)};
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(floats[i]), std::bit_cast<std::uint32_t>(nanF)) << i;
    }
}

}  // namespace
}  // namespace platform
