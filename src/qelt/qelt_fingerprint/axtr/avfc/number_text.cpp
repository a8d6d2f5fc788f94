/*
 * Turns numbers into text and text into numbers with std::to_chars and std::from_chars, so the
 * locale plays no part. Parsing strips leading white space and the sign, reads the magnitude and
 * then puts the sign back. Characters after the number are ignored, text without a number gives
 * nullopt, and a number out of range goes to the nearest end instead of failing.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace avfc {
namespace {

struct SignedText {
    bool negative = false;
    std::string_view magnitude;
};

// std::from_chars takes neither white space nor a plus sign. Two signs leave no magnitude.
SignedText splitSign(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    // std::from_chars would take the second minus of "--5" as its own and return a number; "-+5"
    // it refuses by itself.
    return {negative, text.starts_with('-') ? std::string_view() : text};
}

// Tells the two ends apart for a number that is out of range.
bool isHugeRatherThanTiny(std::string_view number, bool hexadecimal) {
    const std::size_t exponentAt = number.find_first_of(hexadecimal ? "pP" : "eE");
    const std::string_view digits = number.substr(0, exponentAt);
    const auto point = static_cast<std::int64_t>(std::min(digits.find('.'), digits.size()));
    const auto firstDigit = static_cast<std::int64_t>(digits.find_first_not_of("0."));
    const std::int64_t exponentPerDigit = hexadecimal ? 4 : 1;
    const std::int64_t exponent = exponentAt == std::string_view::npos
                                      ? 0
                                      : parseInteger(number.substr(exponentAt + 1)).value_or(0);
    // Compares the exponent with the place of the first digit that is not zero: "1e99" gives 99 >
    // -1, huge, and "0.001e-60" gives -60 > 3, tiny. A hexadecimal digit counts four, since the
    // exponent there is a power of two.
    return exponent > (firstDigit - point) * exponentPerDigit;
}

template <typename Real>
std::optional<Real> parseMagnitude(std::string_view text, std::chars_format format) {
    // Some runtimes take both signs for one in a hexadecimal exponent.
    text = text.substr(0, text.find("+-"));
    Real value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (error == std::errc::result_out_of_range) {
        const bool huge =
            isHugeRatherThanTiny({text.data(), end}, format == std::chars_format::hex);
        return huge ? std::numeric_limits<Real>::infinity() : 0;
    }
    return error == std::errc() ? std::optional(value) : std::nullopt;
}

bool startsHexadecimal(std::string_view text) {
    return (text.starts_with("0x") || text.starts_with("0X")) &&
           text.substr(2, 1).find_first_of("0123456789abcdefABCDEF.") == 0;
}

}  // namespace

// Six digits print 30 as "30". The longest results, such as "-1.23457e-38", have 12 characters, so
// the array suffices and the error code is not looked at.
std::string formatFloat(float value) {
    constexpr int kSignificantDigits = 6;
    std::array<char, 16> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::general, kSignificantDigits);
    return {text.data(), result.ptr};
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    const auto [negative, digits] = splitSign(text);
    // A number that is out of range leaves this value in place.
    std::int64_t value = std::numeric_limits<std::int64_t>::max();
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::invalid_argument) {
        return std::nullopt;
    }
    // The magnitude is at most the maximum, so the negation can't overflow; anything below the
    // range becomes the minimum plus one.
    return negative ? -value : value;
}

template <typename Real>
std::optional<Real> parseReal(std::string_view text) {
    const auto [negative, magnitude] = splitSign(text);
    // "0x." has the prefix but no digits and reads as 0, since the "0" before the x is a number by
    // itself.
    const std::optional<Real> value =
        startsHexadecimal(magnitude)
            ? parseMagnitude<Real>(magnitude.substr(2), std::chars_format::hex).value_or(0)
            : parseMagnitude<Real>(magnitude, std::chars_format::general);
    // "-1e99" becomes minus infinity as a float, and "-0" keeps its sign.
    return value && negative ? -*value : value;
}

template std::optional<float> parseReal(std::string_view);
template std::optional<double> parseReal(std::string_view);

}  // namespace avfc
