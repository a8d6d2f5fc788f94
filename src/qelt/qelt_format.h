// A printf of our own, which gives the same text on every platform and in every locale.
//
//   conversions  d i u o x X b (binary) p, f e E g G, s, w (first word), c (code point), %
//   flags        - + space 0 #, and ! (floats keep their point)
//   lengths      hh, h, l (no effect), ll
//
// A width given by * also limits s and w. A precision repeats c. Floats have 16 significant digits.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qelt/qelt_result.h"
#include "qelt/qelt_text_builder.h"

namespace zpsdk {

// Always kOk: the builder knows whether memory ran out. Malformed UTF-8 ends the format.
ResultCode qelt_string_format(TextBuilder& out, const char* format, std::va_list arguments);

// The length plus 1, 0 for an empty text, or -1 (and no text) when there is no memory.
std::int32_t qelt_string_vasprintf(HostText& out, const char* format, std::va_list arguments);

// Null for a null format or when there is no memory.
HostText qelt_string_asprintf(const char* format, ...);

// Writes what fits and a NUL. Returns the whole text's length plus 1, or 0 for an empty text and
// when there was no memory for a long one.
std::uint64_t qelt_string_snprintf(char* buffer, std::uint64_t size, const char* format, ...);

}  // namespace zpsdk
