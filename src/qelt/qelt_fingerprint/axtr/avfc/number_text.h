// Numbers as text, by the rules of the C library in the "C" locale whatever locale the host has
// set. No text needs a terminator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace avfc {

// As "%g" prints it.
std::string formatFloat(float value);

// The parsers skip leading white space and ignore what follows the number. They give nothing when
// there is no number.

// A decimal integer. One beyond 64 bits gives the nearest that fits.
std::optional<std::int64_t> parseInteger(std::string_view text);

// Anything that strtod reads, as a float or a double.
template <typename Real>
std::optional<Real> parseReal(std::string_view text);

}  // namespace avfc
