// NUL-terminated byte strings. None of this depends on the locale, and any text may be null.
#pragma once

#include <array>
#include <cstdint>

#include "qelt/qelt_memory.h"
#include "qelt/qelt_result.h"

namespace zpsdk {

constexpr char toUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// In bytes, without and with the NUL. Both are 0 for null.
std::uint64_t qelt_string_length(const char* text);
std::uint64_t qelt_string_size(const char* text);

// Two nulls are equal. `fold` ignores the case of ASCII letters.
bool qelt_string_equal(const char* a, const char* b, bool fold);

// True for null, for "" and for a text whose first character can't be decoded.
bool qelt_string_is_empty(const char* text);

// Null for a null text or when there is no memory.
HostText qelt_string_dup(const char* text);
void qelt_string_free(char* text);

// As strtol in base 10, clamped to 32 bits.
std::int32_t qelt_string_atoi(const char* text);

// A buffer that is too small keeps the lowest digits.
void qelt_string_itoa(std::int64_t value, char* buffer, std::uint64_t size);
void qelt_string_utoa(std::uint64_t value, char* buffer, std::uint64_t size);

// Holds any 64-bit number in decimal.
using DecimalText = std::array<char, 32>;

// Reads a form of one to three bytes, and moves `*text` past it on success.
ResultCode qelt_utf8_decode_char(const char** text, std::uint32_t* outCodePoint);

// Writes one to six bytes and a NUL, which the length leaves out.
ResultCode qelt_utf8_encode_char(char* buffer, std::uint64_t size, std::uint32_t codePoint,
                                 std::uint64_t* outLength);

}  // namespace zpsdk
