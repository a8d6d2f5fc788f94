#include "qelt/qelt_format_number.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "platform/elementary.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

constexpr int kDefaultFloatPrecision = 6;
constexpr int kMaxFloatPrecision = 165;
constexpr int kSignificantDigits = 16;
constexpr int kMaxWholeDigits = 309;

struct Radix {
    int base;
    bool upperCase;
    std::string_view prefix;
};

Radix radixOf(char letter) {
    switch (letter) {
        case 'b': return {2, false, ""};
        case 'o': return {8, false, "0"};
        case 'x': return {16, false, "0x"};
        case 'X': return {16, true, "0X"};
        case 'p': return {16, true, "0x"};
        default: return {10, false, ""};
    }
}

std::string_view signOf(const Conversion& conversion, bool negative) {
    if (negative) {
        return "-";
    }
    if (conversion.plusSign) {
        return "+";
    }
    return conversion.spaceSign ? " " : "";
}

void appendWithZeros(TextBuilder& out, std::string_view digits, std::int64_t minimumLength) {
    out.append(std::max<std::int64_t>(minimumLength - std::ssize(digits), 0), '0');
    out.append(digits);
}

// A finite number as mantissa x 10^exponent, with the mantissa 0 or in [1, 10).
class Decimal {
public:
    explicit Decimal(double value) : mantissa_(value) {
        if (value > 0) {
            scaleDown(1e32, 32);
            scaleDown(1e8, 8);
            scaleDown(10, 1);
            scaleUp(1e-8, 1e8, 8);
            scaleUp(1, 10, 1);
        }
    }

    [[nodiscard]] int exponent() const { return exponent_; }

    void round(double term) {
        mantissa_ += term;
        scaleDown(10, 1);
    }

    char nextDigit() {
        if (++digitsTaken_ > kSignificantDigits) {
            return '0';
        }
        const int digit = static_cast<int>(mantissa_);
        mantissa_ = (mantissa_ - digit) * 10;
        return static_cast<char>('0' + digit);
    }

private:
    void scaleDown(double factor, int digits) {
        for (; mantissa_ >= factor; exponent_ += digits) {
            mantissa_ /= factor;
        }
    }

    void scaleUp(double limit, double factor, int digits) {
        for (; mantissa_ < limit; exponent_ -= digits) {
            mantissa_ *= factor;
        }
    }

    double mantissa_;
    int exponent_ = 0;
    int digitsTaken_ = 0;
};

// A float without its sign.
class FloatText {
public:
    // `firstPlace` is the power of ten at which the number's first digit is to stand.
    void putDigits(Decimal number, int firstPlace, int decimals, bool withPoint) {
        for (int place = std::max(firstPlace, 0); place >= -decimals; --place) {
            put(place > firstPlace ? '0' : number.nextDigit());
            if (place == 0 && withPoint) {
                put('.');
            }
        }
    }

    void dropTrailingZeros(bool keepPoint) {
        length_ = text().find_last_not_of('0') + 1;
        if (text().back() != '.') {
            return;
        }
        if (keepPoint) {
            put('0');
        } else {
            --length_;
        }
    }

    void putExponent(char letter, int exponent) {
        put(letter);
        put(exponent < 0 ? '-' : '+');
        const int magnitude = std::abs(exponent);
        for (int place = magnitude >= 100 ? 100 : 10; place > 0; place /= 10) {
            put(static_cast<char>('0' + magnitude / place % 10));
        }
    }

    [[nodiscard]] std::string_view text() const { return {characters_.data(), length_}; }

private:
    void put(char c) { characters_[length_++] = c; }

    std::array<char, kMaxWholeDigits + kMaxFloatPrecision + 16> characters_{};
    std::size_t length_ = 0;
};

// 10^-n rounded once: the division of 1 by a power of 10 that is exact, as those to 10^22 are.
double tenToTheMinus(int n) {
    constexpr int kLargestExactPower = 22;
    if (n > kLargestExactPower) {
        return platform::pow(10.0, -n);
    }
    double power = 1;
    for (int i = 0; i < n; ++i) {
        power *= 10;
    }
    return 1 / power;
}

FloatText finiteText(const Conversion& conversion, double magnitude) {
    const char kind = toUpperAscii(conversion.letter);
    auto decimals = static_cast<int>(std::min<std::int64_t>(
        conversion.precision.value_or(kDefaultFloatPrecision), kMaxFloatPrecision));
    if (kind == 'G' && decimals > 0) {
        --decimals;
    }
    const double roundingTerm = 0.5 * tenToTheMinus(decimals);
    Decimal number(kind == 'F' ? magnitude + roundingTerm : magnitude);
    if (kind != 'F') {
        number.round(roundingTerm);
    }

    const int exponent = number.exponent();
    const bool exponential = kind == 'E' || (kind == 'G' && (exponent < -4 || exponent > decimals));
    if (kind == 'G' && !exponential) {
        decimals -= exponent;
    }
    const bool withPoint = decimals > 0 || conversion.keepPoint || conversion.alternate;

    FloatText text;
    text.putDigits(number, exponential ? 0 : exponent, decimals, withPoint);
    if (kind == 'G' && withPoint && !conversion.alternate) {
        text.dropTrailingZeros(conversion.keepPoint);
    }
    if (exponential) {
        text.putExponent(kind == conversion.letter ? 'E' : 'e', exponent);
    }
    return text;
}

}  // namespace

void formatInteger(TextBuilder& out, const Conversion& conversion, std::uint64_t magnitude,
                   bool negative) {
    const Radix radix = radixOf(conversion.letter);
    std::array<char, 64> digits{};
    char* end =
        std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, radix.base).ptr;
    if (radix.upperCase) {
        std::transform(digits.data(), end, digits.data(), toUpperAscii);
    }
    const std::string_view sign =
        isSignedInteger(conversion.letter) ? signOf(conversion, negative) : "";
    const std::int64_t paddedLength = conversion.zeroPad ? conversion.width - std::ssize(sign) : 0;

    if (conversion.alternate && magnitude != 0) {
        out.append(radix.prefix);
    }
    out.append(sign);
    appendWithZeros(out, {digits.data(), end},
                    std::max(conversion.precision.value_or(0), paddedLength));
}

void formatFloat(TextBuilder& out, const Conversion& conversion, double value) {
    const std::string_view sign = signOf(conversion, value < 0);
    if (std::isnan(value)) {
        out.append("NaN");
    } else if (std::isinf(value)) {
        out.append(sign == " " ? "" : sign);
        out.append("Inf");
    } else {
        const bool padded = conversion.zeroPad && !conversion.leftJustify;
        out.append(sign);
        appendWithZeros(out, finiteText(conversion, std::abs(value)).text(),
                        padded ? conversion.width - std::ssize(sign) : 0);
    }
}

}  // namespace zpsdk
