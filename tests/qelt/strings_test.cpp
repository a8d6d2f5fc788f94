/*
 * The library's own printf, string, number and UTF-8 functions are checked here. Where the
 * formatter is meant to agree with C, expectAsInC() compares it with snprintf for each pair of
 * pattern and value. Where it goes its own way, the expected text is written out. The rest covers
 * limits: short buffers, failing allocations, numbers out of range and invalid UTF-8.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "qelt/qelt_format.h"
#include "qelt/qelt_string.h"
#include "support/allocations.h"

namespace zpsdk {
namespace {

template <typename... Arguments>
std::string format(const char* pattern, Arguments... arguments) {
    // The string is copied before the temporary that owns the text goes. The text must not be
    // null, which std::string cannot be built from.
    return qelt_string_asprintf(pattern, arguments...).get();
}

// Value is named in each call, so that the variadic argument has the width its patterns read, as
// in long long for %lld.
template <typename Value>
void expectAsInC(std::initializer_list<const char*> patterns, std::initializer_list<Value> values) {
    for (const char* pattern : patterns) {
        for (const Value value : values) {
            std::array<char, 512> expected{};
            std::snprintf(expected.data(), expected.size(), pattern, value);
            EXPECT_EQ(format(pattern, value), expected.data()) << pattern;
        }
    }
}

TEST(Format, CommonConversionsAgreeWithTheCLibrary) {
    expectAsInC<int>({"%d", "%+i", "% d", "%8d|", "%-8d|", "%08d", "%.5d", "%u", "%#o", "%#x",
                      "%#X", "%08x", "%hu", "%hhu"},
                     {0, 7, 255, 32768, INT32_MAX});
    expectAsInC<int>({"%d", "%08d", "%.5d", "%u", "%x"}, {-1, -4711, INT32_MIN});
    expectAsInC<long long>({"%lld", "%10llu", "%llX"}, {INT64_MIN, -1, 1LL << 40});
    // The values sit on the edges of rounding and notation: 9.9999996 carries over to 10, and %g
    // changes to an exponent between 1e5 and 1e6.
    expectAsInC<double>({"%f", "%5.2f", "%08.3f", "%+.0f", "%e", "%.2E", "%g", "%G", "%-12g|"},
                        {0, 1, -1.4, 3.14159, 99.8, 0.0123, 9.9999996, 11025, 1e5, 1e6, 1.234e-7});
    expectAsInC<double>({"%e", "%g"}, {1.234e300, 5.678e-300});
    expectAsInC<const char*>({"%s", "%8s", "%-8s|", "%.2s"}, {"", "abcde"});
}

TEST(Format, OurOwnConversions) {
    const char* null = nullptr;
    // Several of these differ from C: %.0d still prints a zero, the width in %#06x leaves out the
    // 0x, and an unknown conversion stays as it stands. A star before s fixes the length, cutting
    // or filling as needed, and %w skips leading spaces. The precision of %c is a repeat count.
    // Digits of a double end after 16, with zeros behind. A pattern stops at its first invalid
    // byte, and huge widths and precisions are capped.
    for (const auto& [text, expected] : std::initializer_list<std::pair<std::string, std::string>>{
             {format("%b", 5), "101"},
             {format("%p %#p", 0xabcdef012345ULL, 0xaULL), "ABCDEF012345 0xA"},
             {format("%hd %hhh", -65537, 511), "-1 255"},
             {format("%.0d", 0), "0"},
             {format("%#06x", 255), "0x0000ff"},
             {format("%!.0g %!g %#g", 1.0, 2.0, 2.0), "1.0 2.0 2.00000"},
             {format("%.20f", 1.0 / 3), "0.33333333333333330000"},
             {format("%5f %f %+f % f", NAN, -INFINITY, INFINITY, INFINITY), "  NaN -Inf +Inf Inf"},
             {format("%s %w", null, null), "(null) (null)"},
             {format("%*s|%*s|%*s|", 3, "abcdef", -4, "ab", 0, "ab"), "abc|ab  ||"},
             {format("%w|%.2w|%*w", "  hello world", " abc", 3, " a bc"), "hello|ab|a b"},
             {format("%.3c%.0c%c", 'a', 'b', 0x20ac), "aaa\xe2\x82\xac"},
             {format("%q %% 5%"), "%q % 5%"},
             {format("caf\xc3\xa9\xff lost"), "caf\xc3\xa9"},
             {format("%999d", 1), std::string(339, ' ') + "1"},
             {format("%.999f", 1.5e308).substr(308), "0." + std::string(165, '0')},
         }) {
        EXPECT_EQ(text, expected);
    }
}

TEST(Format, SnprintfCutsAndReportsTheWholeSize) {
    std::array<char, 4> buffer{};
    // The size includes the closing zero: five digits need 6 bytes, of which the buffer holds
    // three digits and the zero.
    EXPECT_EQ(qelt_string_snprintf(buffer.data(), buffer.size(), "%d", 12345), 6U);
    EXPECT_STREQ(buffer.data(), "123");
    EXPECT_EQ(qelt_string_snprintf(buffer.data(), buffer.size(), nullptr), 0U);
    EXPECT_STREQ(buffer.data(), "");
}

TEST(Format, WithoutMemoryThereIsNoTextRatherThanACutOne) {
    const std::string word(300, 'x');
    const std::string expected = word + std::string(299, '0') + "1" + word + word;
    const auto failures = test::failEachAllocation([&](const test::Allocations& watch) {
        const char* piece = word.c_str();
        HostText text = qelt_string_asprintf("%s%0300d%s%s", piece, 1, piece, piece);
        // EXPECT_STREQ takes null as equal to null only, so an empty text would not pass for a
        // failed one.
        EXPECT_STREQ(text.get(), watch.hasFailed() ? nullptr : expected.c_str());
        // The text has to be released first, or its own bytes would still count as live.
        text.reset();
        EXPECT_EQ(watch.liveBytes, 0);
    });
    EXPECT_GE(failures, 3);
}

TEST(Strings, EqualityAndEmptiness) {
    EXPECT_TRUE(qelt_string_equal(nullptr, nullptr, false));
    EXPECT_FALSE(qelt_string_equal("", nullptr, false));
    EXPECT_TRUE(qelt_string_equal("Zp-Zip", "zP-zIP", true));
    EXPECT_FALSE(qelt_string_equal("Zp", "zp", false));
    // The characters { and [ are 0x20 apart, just as a letter and its capital are, but only
    // letters may be folded.
    EXPECT_FALSE(qelt_string_equal("a{", "A[", true));
    EXPECT_FALSE(qelt_string_equal("ab", "abc", true));
    // A text that starts with an invalid byte counts as empty, even with a letter behind it.
    EXPECT_TRUE(qelt_string_is_empty("\x80x"));
    EXPECT_FALSE(qelt_string_is_empty("\xc3\xa9"));
}

TEST(Strings, DecimalConversionsClampAndKeepTheLowestDigits) {
    for (const auto& [text, value] : {std::pair{" \t+42x", 42},
                                      {"-7", -7},
                                      {"x1", 0},
                                      {"99999999999999999999999", INT32_MAX},
                                      {"-2147483649", INT32_MIN}}) {
        EXPECT_EQ(qelt_string_atoi(text), value) << text;
    }
    DecimalText text;
    qelt_string_itoa(INT64_MIN, text.data(), text.size());
    EXPECT_STREQ(text.data(), "-9223372036854775808");
    // Four bytes leave room for three digits and the closing zero, and the leading digits are the
    // ones lost.
    qelt_string_utoa(12345, text.data(), 4);
    EXPECT_STREQ(text.data(), "345");
}

TEST(Strings, Utf8IsWrittenInUpToSixBytesAndReadInUpToThree) {
    for (const auto& [codePoint, bytes] :
         std::initializer_list<std::pair<std::uint32_t, std::string>>{
             {0x7f, "\x7f"},
             {0x80, "\xc2\x80"},
             {0xffff, "\xef\xbf\xbf"},
             {0x10000, "\xf0\x90\x80\x80"},
             {0x4000000, "\xfc\x84\x80\x80\x80\x80"}}) {
        std::array<char, 8> buffer{};
        // A buffer of just the encoded length is refused, since the closing zero needs one byte
        // more.
        EXPECT_EQ(qelt_utf8_encode_char(buffer.data(), bytes.size(), codePoint, nullptr),
                  0x90050008);
        EXPECT_EQ(qelt_utf8_encode_char(buffer.data(), buffer.size(), codePoint, nullptr), kOk);
        EXPECT_EQ(buffer.data(), bytes);

        // Code points from 0x10000 on take four bytes or more and cannot be read back. The cursor
        // then stays where it was, and the result is 0.
        const bool readable = bytes.size() <= 3;
        const char* cursor = buffer.data();
        std::uint32_t decoded = 0;
        EXPECT_EQ(qelt_utf8_decode_char(&cursor, &decoded), readable ? kOk : 0x900503a0);
        EXPECT_EQ(decoded, readable ? codePoint : 0);
        EXPECT_STREQ(cursor, readable ? "" : bytes.c_str());
    }
}

}  // namespace
}  // namespace zpsdk
