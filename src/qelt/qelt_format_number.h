// The formatter's numeric conversions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "qelt/qelt_text_builder.h"

namespace zpsdk {

// Everything from a '%' to its conversion character.
struct Conversion {
    bool leftJustify = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    bool keepPoint = false;
    std::int64_t width = 0;
    bool widthFromArgument = false;
    std::optional<std::int64_t> precision;
    int integerBits = 32;
    char letter = '\0';
};

// Both write their zero padding, but not the spaces that fill the width.
void formatInteger(TextBuilder& out, const Conversion& conversion, std::uint64_t magnitude,
                   bool negative);
void formatFloat(TextBuilder& out, const Conversion& conversion, double value);

constexpr bool isSignedInteger(char letter) {
    return letter == 'd' || letter == 'i' || letter == 'h';
}

}  // namespace zpsdk
