#include "platform/elementary.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

// Every constant that is not a short rational was computed to 300 bits, from the series that
// tools/elementary_constants.py shows, and split into doubles; the coefficients are those of the
// Taylor series, as exact rationals rounded once. The test measures the errors.
//
// The double-double arithmetic below keeps a value as an unevaluated sum hi + lo, |lo| being at
// most half a unit of hi, which is exact on any IEEE 754 machine that rounds to nearest and fuses
// no multiply-add (the build forbids contraction).

namespace platform {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ln 2 as a head of 42 bits, so that the head times an exponent of 11 bits is exact, and a tail.
constexpr double kLn2Head = 0x1.62e42fefa38p-1;
constexpr double kLn2Tail = 0x1.ef35793c7673p-45;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kLn2Low = 0x1.abc9e3b39803fp-56;
constexpr double kInverseLn2 = 0x1.71547652b82fep+0;
constexpr double kInverseLn2Low = 0x1.777d0ffda0d24p-56;
constexpr double kInverseLn10 = 0x1.bcb7b1526e50ep-2;
constexpr double kInverseLn10Low = 0x1.95355baaafad3p-57;

// pi / 2 in three heads of 33 bits, exact times a quadrant count below 2^20, and a tail.
constexpr std::array kHalfPiParts = {0x1.921fb544p+0, 0x1.0b4611a6p-34, 0x1.3198a2ep-69,
                                     0x1.b839a252049c1p-104};
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kHalfPiLow = 0x1.1a62633145c07p-54;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kQuarterPiLow = 0x1.1a62633145c07p-55;
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kPiLow = 0x1.1a62633145c07p-53;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kAtanHalf = 0x1.dac670561bb4fp-2;
constexpr double kAtanHalfLow = 0x1.a2b7f222f65e2p-56;
constexpr double kSqrtTwo = 0x1.6a09e667f3bcdp+0;

// Below this many quarter turns the reduction by kHalfPiParts is exact enough.
constexpr double kLargeAngle = 0x1p20 * 0x1.921fb54442d18p+0;

// 2 / pi to 1,280 bits, 32 at a time, the most significant first.
constexpr std::array<std::uint32_t, 40> kTwoOverPiBits = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d};

struct Pair {
    double hi;
    double lo;
};

constexpr double toDouble(Pair p) {
    return p.hi + p.lo;
}

constexpr Pair twoSum(double a, double b) {
    const double sum = a + b;
    const double b1 = sum - a;
    return {sum, (a - (sum - b1)) + (b - b1)};
}

// Needs |a| >= |b|, or a = 0.
constexpr Pair fastTwoSum(double a, double b) {
    const double sum = a + b;
    return {sum, b - (sum - a)};
}

// Dekker's split and product. Exact for |a|, |b| below 2^995.
constexpr Pair split(double a) {
    const double c = 0x1.0000002p27 * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

constexpr Pair twoProduct(double a, double b) {
    const double p = a * b;
    const auto [ah, al] = split(a);
    const auto [bh, bl] = split(b);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

constexpr Pair times(Pair a, Pair b) {
    const Pair p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr Pair quotient(Pair a, Pair b) {
    const double q = a.hi / b.hi;
    const Pair back = twoProduct(q, b.hi);
    const double rest = (((a.hi - back.hi) - back.lo) + a.lo) - q * b.lo;
    return fastTwoSum(q, rest / b.hi);
}

Pair squareRoot(Pair a) {
    const double root = std::sqrt(a.hi);
    if (root == 0) {
        return {0, 0};
    }
    const Pair back = twoProduct(root, root);
    return fastTwoSum(root, (((a.hi - back.hi) - back.lo) + a.lo) / (2 * root));
}

constexpr Pair difference(Pair a, Pair b) {
    const Pair d = twoSum(a.hi, -b.hi);
    return fastTwoSum(d.hi, d.lo + (a.lo - b.lo));
}

constexpr std::uint64_t bitsOf(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

constexpr bool isNaN(double x) {
    return x != x;  // NOLINT(misc-redundant-expression)
}

constexpr double absolute(double x) {
    return std::bit_cast<double>(bitsOf(x) & ~(std::uint64_t{1} << 63));
}

// The nearest integer, halves to even, for |x| below 2^52.
constexpr double nearestInteger(double x) {
    constexpr double kShifter = 0x1p52;
    const double magnitude = (absolute(x) + kShifter) - kShifter;
    return x < 0 ? -magnitude : magnitude;
}

constexpr double powerOfTwo(int k) {  // -1022 <= k <= 1023
    return std::bit_cast<double>(static_cast<std::uint64_t>(k + 1023) << 52);
}

// x times 2^k, for -2000 < k < 2000 and x near 1: rounded once, as the first step of a small k
// keeps x normal.
constexpr double timesPowerOfTwo(double x, int k) {
    while (k > 1023) {
        x *= powerOfTwo(1023);
        k -= 1023;
    }
    if (k < -1022) {
        const int first = k + 600 < -1022 ? -1022 : k + 600;
        x *= powerOfTwo(first);
        k -= first;
    }
    return x * powerOfTwo(k);
}

bool isInteger(double x) {
    return absolute(x) >= 0x1p52 || nearestInteger(x) == x;
}

bool isOddInteger(double x) {
    return absolute(x) < 0x1p53 && isInteger(x) && !isInteger(0.5 * x);
}

// Horner's rule, from the highest coefficient down.
template <std::size_t kSize>
constexpr double polynomial(const std::array<double, kSize>& coefficients, double x) {
    double sum = coefficients[kSize - 1];
    for (std::size_t i = kSize - 1; i-- > 0;) {
        sum = sum * x + coefficients[i];
    }
    return sum;
}

constexpr double factorial(int n) {
    double product = 1;
    for (int i = 2; i <= n; ++i) {
        product *= i;
    }
    return product;
}

// The coefficients of x^first, x^(first + step), ... of a series whose term n is
// sign (alternate)^k / divisor(n), k counting from 0.
template <std::size_t kSize, typename Divisor>
constexpr std::array<double, kSize> series(int first, int step, double sign, double alternate,
                                           Divisor divisor) {
    std::array<double, kSize> coefficients{};
    double signFactor = sign;
    for (std::size_t i = 0; i < kSize; ++i) {
        coefficients[i] = signFactor / divisor(first + step * static_cast<int>(i));
        signFactor *= alternate;
    }
    return coefficients;
}

// exp(r) - 1 - r = r^2 (1/2! + r/3! + ... + r^12/14!), enough for |r| <= ln 2 / 2.
constexpr auto kExpTail = series<13>(2, 1, 1, 1, factorial);

// 2 atanh(s) = 2s + 2s^3/3 + s^5 (2/5 + 2s^2/7 + ... + 2s^18/23), for |s| <= 0.172.
constexpr auto kAtanhTail = series<10>(5, 2, 1, 1, [](int n) { return n / 2.0; });
constexpr Pair kTwoThirds = {0x1.5555555555555p-1, 0x1.5555555555555p-55};

// sin r = r + r^3 (-1/3! + r^2/5! - ... + r^16/19!), cos r = 1 - r^2/2 + r^4 (1/4! - ... +
// r^16/20!).
constexpr auto kSinTail = series<9>(3, 2, -1, -1, factorial);
constexpr auto kCosTail = series<9>(4, 2, 1, -1, factorial);

// atan v = v + v^3 (-1/3 + v^2/5 - ... - v^26/29), for |v| <= 1/4.
constexpr auto kAtanTail = series<14>(3, 2, -1, -1, [](int n) { return double(n); });

// exp(hi + lo) = 2^k (head + tail).
struct Exponential {
    double head;
    double tail;
    int k;
};

// For |hi| below 746.
constexpr Exponential reducedExp(double hi, double lo) {
    const double k = nearestInteger(hi * kInverseLn2);
    const double t = hi - k * kLn2Head;  // exact
    const double c = k * kLn2Tail;
    const double r = t - c;
    const double rl = ((t - r) - c) + lo;

    // exp(r + rl) = exp(r) (1 + rl), to 2^-85 where |rl| < 2^-43.
    const Pair square = twoProduct(r, r);
    const double q = polynomial(kExpTail, r);
    const Pair head = fastTwoSum(1, r);
    const Pair e = fastTwoSum(head.hi, head.lo + (square.hi * q + square.lo * kExpTail[0]));
    const Pair sum = fastTwoSum(e.hi, e.lo + rl * e.hi);
    return {sum.hi, sum.lo, static_cast<int>(k)};
}

constexpr double expOf(double hi, double lo) {
    if (hi > 709.8) {
        return kInfinity;
    }
    if (hi < -745.2) {
        return 0;
    }
    const Exponential e = reducedExp(hi, lo);
    return timesPowerOfTwo(e.head + e.tail, e.k);
}

// x = 2^exponent (1 + f), with 1 + f in [sqrt(1/2), sqrt(2)). x is finite and positive.
struct Mantissa {
    int exponent;
    double f;
};

constexpr Mantissa decompose(double x) {
    int exponent = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        exponent = -54;
    }
    const std::uint64_t bits = bitsOf(x);
    exponent += static_cast<int>(bits >> 52) - 1023;
    double m = std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) | bitsOf(1.0));
    if (m > kSqrtTwo) {
        m *= 0.5;
        ++exponent;
    }
    return {exponent, m - 1};
}

// ln x as a pair, to about 2^-64 of it. x is finite and positive.
constexpr Pair logOf(double x) {
    const auto [exponent, f] = decompose(x);
    const Pair s = quotient({f, 0}, twoSum(2, f));
    const Pair square = times(s, s);
    const Pair cube = times(square, s);
    const Pair third = times(cube, kTwoThirds);
    const double rest = cube.hi * square.hi * polynomial(kAtanhTail, square.hi);

    const double e = exponent;
    const Pair scaleTail = twoProduct(e, kLn2Tail);
    const Pair first = twoSum(e * kLn2Head, 2 * s.hi);
    const Pair second = twoSum(first.hi, third.hi);
    const double low =
        second.lo + (first.lo + (scaleTail.hi + (2 * s.lo + (third.lo + rest + scaleTail.lo))));
    return fastTwoSum(second.hi, low);
}

// The float functions work in double precision to about 2^-47, from tables of 2^(j/64) and of
// the logarithms of numbers near 1 + i/256, and round once.

// Taylor's series of exp r to r^5, and of ln(1 + r) to r^5, for |r| below 1/180 and 1/500.
constexpr auto kExpFloat = series<6>(0, 1, 1, 1, factorial);
constexpr auto kLog1pFloat = series<4>(2, 1, -1, -1, [](int n) { return double(n); });

constexpr int kExpSteps = 64;
constexpr double kLn2OverStepsHead = 0x1.62e42fefa4p-7;  // 39 bits, exact times 14 bits
constexpr double kLn2OverStepsTail = -0x1.8432a1b0e2634p-49;

constexpr std::array<double, kExpSteps> kPowersOfTwo = [] {
    std::array<double, kExpSteps> table{};
    for (int j = 0; j < kExpSteps; ++j) {
        // (j / 64) ln 2 as a pair, exact but for the tail's rounding
        const Pair product = twoProduct(kLn2, j);
        table[static_cast<std::size_t>(j)] =
            expOf(product.hi / kExpSteps, (product.lo + kLn2Low * j) / kExpSteps);
    }
    return table;
}();

// |x| < 110.
double fastExp(double x) {
    constexpr double kShifter = 0x1.8p52;  // rounds any |y| below 2^51 to an integer
    const double k = (x * (kExpSteps / kLn2) + kShifter) - kShifter;
    const double r = (x - k * kLn2OverStepsHead) - k * kLn2OverStepsTail;
    const auto steps = static_cast<int>(k);
    const int whole = steps >> 6;  // floor(k / 64)
    const double power = kPowersOfTwo[static_cast<std::size_t>(steps & (kExpSteps - 1))];
    return power * polynomial(kExpFloat, r) * powerOfTwo(whole);
}

// e^x rounded to float, for any x that is not NaN.
float floatExp(double x) {
    if (x > 89) {
        return std::numeric_limits<float>::infinity();
    }
    return x < -104 ? 0 : static_cast<float>(fastExp(x));
}

struct LogStep {
    double inverse;  // 1 / (1 + i/256) to 16 bits, so that a float times it is exact
    double log;      // -ln(inverse)
};

constexpr int kLogSteps = 256;

constexpr std::array<LogStep, kLogSteps + 1> kLogTable = [] {
    std::array<LogStep, kLogSteps + 1> table{};
    for (int i = 0; i <= kLogSteps; ++i) {
        const double inverse = nearestInteger(0x1p16 * kLogSteps / (kLogSteps + i)) * 0x1p-16;
        table[static_cast<std::size_t>(i)] = {inverse, -toDouble(logOf(inverse))};
    }
    return table;
}();

// ln x for a positive float x, in double precision.
double fastLog(double x) {
    const std::uint64_t bits = bitsOf(x);
    const double e = static_cast<int>(bits >> 52) - 1023;
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::size_t i = (fraction + (std::uint64_t{1} << 43)) >> 44;  // nearest 1 + i/256
    const double m = std::bit_cast<double>(fraction | bitsOf(1.0));
    const LogStep& step = kLogTable[i];
    const double r = m * step.inverse - 1;  // exact
    return (e * kLn2 + step.log) + (r + r * r * polynomial(kLog1pFloat, r));
}

// What every logarithm gives outside (0, infinity), or NaN where it computes.
double logarithmOfSpecial(double x) {
    if (x == 0) {
        return -kInfinity;
    }
    if (isNaN(x)) {
        return x + x;  // keeps the payload and the sign
    }
    return x == kInfinity ? kInfinity : kNaN;
}

bool logarithmComputes(double x) {
    return x > 0 && x < kInfinity;
}

// pow for the cases that C's annex F fixes, and the negative bases whose exponent is not an
// integer; nothing where the value must be computed.
std::optional<double> powerOfSpecial(double x, double y) {
    if (y == 0 || x == 1) {
        return 1;
    }
    if (isNaN(x) || isNaN(y)) {
        return x + y;
    }
    const double ax = absolute(x);
    if (absolute(y) == kInfinity) {
        if (ax == 1) {
            return 1;
        }
        return (ax > 1) == (y > 0) ? kInfinity : 0;
    }
    const bool odd = isOddInteger(y);
    if (x == 0 || ax == kInfinity) {
        const bool large = (x == 0) == (y < 0);
        const double magnitude = large ? kInfinity : 0;
        return odd && bitsOf(x) >> 63 != 0 ? -magnitude : magnitude;
    }
    if (x < 0 && !isInteger(y)) {
        return kNaN;
    }
    if (x == -1) {  // the product below would split y, which may overflow
        return odd ? -1 : 1;
    }
    return std::nullopt;
}

// A reduced angle: x = quadrant pi/2 + hi + lo, |hi + lo| <= pi/4 (a little more for large x).
struct Reduced {
    int quadrant;
    Pair angle;
};

// The fraction of |x| 2/pi, with the bits of 2/pi that matter to it. |x| >= kLargeAngle. Kept
// out of line, so that the usual angles' reduction is inlined whole.
[[gnu::noinline]] Reduced reduceLarge(double x) {
    const std::uint64_t bits = bitsOf(x);
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1075;  // x = m 2^exponent
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);

    // Words before `first` add multiples of 4 quarter turns. Eight words give 222 bits or more
    // below the point, enough for the angle nearest to a multiple of pi/2 that a double can hold.
    const int first = exponent >= 2 ? (exponent - 2) / 32 : 0;
    std::array<std::uint64_t, 11> column{};
    const std::uint64_t m0 = m & 0xffffffff;
    const std::uint64_t m1 = m >> 32;
    for (int k = 0; k < 8; ++k) {
        const std::uint64_t word = kTwoOverPiBits[static_cast<std::size_t>(first + 7 - k)];
        const std::uint64_t low = word * m0;
        const std::uint64_t high = word * m1;
        const auto at = static_cast<std::size_t>(k);
        column[at] += low & 0xffffffff;
        column[at + 1] += (low >> 32) + (high & 0xffffffff);
        column[at + 2] += high >> 32;
    }
    for (std::size_t i = 0; i + 1 < column.size(); ++i) {
        column[i + 1] += column[i] >> 32;
        column[i] &= 0xffffffff;
    }
    const auto bitsAt = [&column](int from, int count) {
        std::uint64_t value = 0;
        for (int i = count; i-- > 0;) {
            const int bit = from + i;
            value = value << 1 | ((column[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1);
        }
        return value;
    };
    const int point = 32 * (first + 8) - exponent;
    int quadrant = static_cast<int>(bitsAt(point, 2));
    std::uint64_t high = bitsAt(point - 64, 64);
    std::uint64_t low = bitsAt(point - 128, 64);
    double sign = 1;
    if (high >> 63 != 0) {  // nearer the next quarter turn: take 1 - fraction, negated
        ++quadrant;
        sign = -1;
        high = ~high;
        low = ~low + 1;
        high += low == 0 ? 1 : 0;
    }
    int shift = 0;
    if (high == 0) {
        high = low;
        low = 0;
        shift = 64;
    }
    const int zeros = std::countl_zero(high);
    if (zeros > 0) {
        high = high << zeros | low >> (64 - zeros);
        low <<= zeros;
    }
    shift += zeros;
    const double fractionHi = static_cast<double>(high >> 11) * 0x1p-53;
    const double fractionLo =
        static_cast<double>(high & 0x7ff) * 0x1p-64 + static_cast<double>(low) * 0x1p-128;
    const Pair angle = times({fractionHi, fractionLo}, {kHalfPi, kHalfPiLow});
    const double scale = sign * powerOfTwo(-shift);
    return {quadrant & 3, {angle.hi * scale, angle.lo * scale}};
}

// For x finite and not negative.
[[gnu::always_inline]] inline Reduced reduce(double x) {
    if (x >= kLargeAngle) {
        return reduceLarge(x);
    }
    const double k = nearestInteger(x * kTwoOverPi);
    const double t = x - k * kHalfPiParts[0];  // exact
    Pair r = twoSum(t, -(k * kHalfPiParts[1]));
    const Pair third = twoSum(r.hi, -(k * kHalfPiParts[2]));
    r = fastTwoSum(third.hi, (third.lo + r.lo) - k * kHalfPiParts[3]);
    return {static_cast<int>(k) & 3, r};
}

[[gnu::always_inline]] inline double sinOfReduced(Pair r) {
    const double z = r.hi * r.hi;
    const double tail = r.hi * z * polynomial(kSinTail, z) + r.lo * (1 - 0.5 * z);
    return r.hi + tail;
}

[[gnu::always_inline]] inline double cosOfReduced(Pair r) {
    const Pair z = twoProduct(r.hi, r.hi);
    const double half = 0.5 * z.hi;
    const Pair w = fastTwoSum(1, -half);
    const double tail = z.hi * z.hi * polynomial(kCosTail, z.hi) - r.hi * r.lo;
    return w.hi + ((w.lo - 0.5 * z.lo) + tail);
}

// atan(t) for 0 <= t <= 1, t a pair.
Pair atanOfUnit(Pair t) {
    double centre = 0;
    Pair base = {0, 0};
    if (t.hi > 0.75) {
        centre = 1;
        base = {kQuarterPi, kQuarterPiLow};
    } else if (t.hi > 0.25) {
        centre = 0.5;
        base = {kAtanHalf, kAtanHalfLow};
    }
    // atan t = atan c + atan v, v = (t - c) / (1 + t c); |v| <= 1/4.
    Pair v = t;
    if (centre != 0) {
        const Pair denominator = twoSum(1, t.hi * centre);
        v = quotient({t.hi - centre, t.lo}, {denominator.hi, denominator.lo + t.lo * centre});
    }
    const double z = v.hi * v.hi;
    const double tail = v.lo + v.hi * z * polynomial(kAtanTail, z);
    const Pair sum = twoSum(base.hi, v.hi);
    return fastTwoSum(sum.hi, sum.lo + (base.lo + tail));
}

// The angle of the point (x, y), x and y finite and not negative, not both 0: in [0, pi/2].
Pair angleOf(Pair y, Pair x) {
    if (y.hi <= x.hi) {
        return atanOfUnit(quotient(y, x));
    }
    return difference({kHalfPi, kHalfPiLow}, atanOfUnit(quotient(x, y)));
}

// sqrt(1 - x^2) for |x| <= 1, as a pair.
Pair cosineOfSine(double x) {
    const double ax = absolute(x);
    if (ax < 0.5) {
        const Pair square = twoProduct(ax, ax);
        const Pair rest = fastTwoSum(1, -square.hi);
        return squareRoot({rest.hi, rest.lo - square.lo});
    }
    const Pair sum = twoSum(1, ax);
    const Pair product = times({1 - ax, 0}, sum);  // 1 - ax is exact
    return squareRoot(product);
}

}  // namespace

double exp(double x) {
    if (isNaN(x)) {
        return x;
    }
    if (absolute(x) < 0x1p-54) {
        return 1 + x;
    }
    return expOf(x, 0);
}

double log(double x) {
    return logarithmComputes(x) ? toDouble(logOf(x)) : logarithmOfSpecial(x);
}

double log2(double x) {
    return logarithmComputes(x) ? toDouble(times(logOf(x), {kInverseLn2, kInverseLn2Low}))
                                : logarithmOfSpecial(x);
}

double log10(double x) {
    return logarithmComputes(x) ? toDouble(times(logOf(x), {kInverseLn10, kInverseLn10Low}))
                                : logarithmOfSpecial(x);
}

double pow(double base, double exponent) {
    if (const std::optional<double> special = powerOfSpecial(base, exponent)) {
        return *special;
    }
    const double sign = base < 0 && isOddInteger(exponent) ? -1 : 1;
    const Pair ln = logOf(absolute(base));
    const double product = exponent * ln.hi;
    if (product > 746) {
        return sign * kInfinity;
    }
    if (product < -746) {
        return sign * 0.0;
    }
    const Pair power = twoProduct(exponent, ln.hi);
    return sign * expOf(power.hi, power.lo + exponent * ln.lo);
}

double sin(double x) {
    const double ax = absolute(x);
    if (!(ax < kInfinity)) {
        return x - x;
    }
    if (ax < 0x1p-26) {
        return x;
    }
    const auto [quadrant, angle] = reduce(ax);
    const double value = (quadrant & 1) == 0 ? sinOfReduced(angle) : cosOfReduced(angle);
    return (quadrant & 2) == 0 ? (x < 0 ? -value : value) : (x < 0 ? value : -value);
}

double cos(double x) {
    const double ax = absolute(x);
    if (!(ax < kInfinity)) {
        return x - x;
    }
    if (ax < 0x1p-27) {
        return 1;
    }
    const auto [quadrant, angle] = reduce(ax);
    const double value = (quadrant & 1) == 0 ? cosOfReduced(angle) : sinOfReduced(angle);
    return quadrant == 0 || quadrant == 3 ? value : -value;
}

double atan2(double y, double x) {
    if (isNaN(x) || isNaN(y)) {
        return x + y;
    }
    const bool negativeY = bitsOf(y) >> 63 != 0;
    const bool negativeX = bitsOf(x) >> 63 != 0;
    double ax = absolute(x);
    double ay = absolute(y);
    Pair angle = {0, 0};
    if (ay == 0) {
        angle = {0, 0};
    } else if (ax == 0) {
        angle = {kHalfPi, kHalfPiLow};
    } else if (ax == kInfinity || ay == kInfinity) {
        angle = ay != kInfinity   ? Pair{0, 0}
                : ax != kInfinity ? Pair{kHalfPi, kHalfPiLow}
                                  : Pair{kQuarterPi, kQuarterPiLow};
    } else if (static_cast<int>(bitsOf(ay) >> 52) + 60 < static_cast<int>(bitsOf(ax) >> 52)) {
        angle = {ay / ax, 0};  // atan t rounds to t, and the division to a subnormal rounds once
    } else {
        // Brought near 1, so that the pair arithmetic neither overflows nor underflows.
        const int shift = static_cast<int>(bitsOf(ax > ay ? ax : ay) >> 52) - 1023;
        ax = timesPowerOfTwo(ax, -shift);
        ay = timesPowerOfTwo(ay, -shift);
        angle = angleOf({ay, 0}, {ax, 0});
    }
    if (negativeX) {
        angle = difference({kPi, kPiLow}, angle);
    }
    const double value = toDouble(angle);
    return negativeY ? -value : value;
}

double asin(double x) {
    if (!(absolute(x) <= 1)) {
        return isNaN(x) ? x : kNaN;
    }
    if (absolute(x) < 0x1p-26) {
        return x;
    }
    const double value = toDouble(angleOf({absolute(x), 0}, cosineOfSine(x)));
    return x < 0 ? -value : value;
}

double acos(double x) {
    if (!(absolute(x) <= 1)) {
        return isNaN(x) ? x : kNaN;
    }
    const Pair angle = angleOf(cosineOfSine(x), {absolute(x), 0});
    return toDouble(x < 0 ? difference({kPi, kPiLow}, angle) : angle);
}

double cosh(double x) {
    const double ax = absolute(x);
    if (isNaN(x)) {
        return x;
    }
    if (ax < 0x1p-26) {
        return 1;
    }
    if (ax > 22) {  // e^-x is below 2^-63 of e^x: cosh x = exp(x - ln 2)
        if (ax > 710.5) {
            return kInfinity;
        }
        const Pair shifted = twoSum(ax, -kLn2);
        return expOf(shifted.hi, shifted.lo - kLn2Low);
    }
    const Exponential e = reducedExp(ax, 0);
    const double scale = powerOfTwo(e.k);
    const Pair grown = {e.head * scale, e.tail * scale};
    const Pair inverse = quotient({1, 0}, grown);
    const Pair total = twoSum(grown.hi, inverse.hi);
    return 0.5 * (total.hi + (total.lo + (grown.lo + inverse.lo)));
}

float exp(float x) {
    const double wide = x;
    return isNaN(wide) ? x : floatExp(wide);
}

float log(float x) {
    const double wide = x;
    return static_cast<float>(logarithmComputes(wide) ? fastLog(wide) : logarithmOfSpecial(wide));
}

float log2(float x) {
    const double wide = x;
    return static_cast<float>(logarithmComputes(wide) ? fastLog(wide) * kInverseLn2
                                                      : logarithmOfSpecial(wide));
}

float log10(float x) {
    const double wide = x;
    return static_cast<float>(logarithmComputes(wide) ? fastLog(wide) * kInverseLn10
                                                      : logarithmOfSpecial(wide));
}

float pow(float base, float exponent) {
    const double x = base;
    const double y = exponent;
    if (x > 0 && x < kInfinity && absolute(y) < kInfinity) {
        return floatExp(y * fastLog(x));
    }
    return static_cast<float>(pow(x, y));  // the special cases and the negative bases
}

float sin(float x) {
    return static_cast<float>(sin(double{x}));
}

float cos(float x) {
    return static_cast<float>(cos(double{x}));
}

float acos(float x) {
    return static_cast<float>(acos(double{x}));
}

float cosh(float x) {
    return static_cast<float>(cosh(double{x}));
}

}  // namespace platform
