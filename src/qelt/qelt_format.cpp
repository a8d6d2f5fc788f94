#include "qelt/qelt_format.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "qelt/qelt_format_number.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

constexpr std::int64_t kMaxPrecision = 310;  // of everything but texts
constexpr std::int64_t kMaxNumberWidth = 340;
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

bool isOneOf(char c, std::string_view letters) {
    return letters.find(c) != std::string_view::npos;
}

bool isBlank(char c) {
    return static_cast<std::uint8_t>(c) <= ' ';
}

// The part of `text` that %s or %w prints.
std::string_view selectText(const Conversion& conversion, const char* text) {
    const bool word = conversion.letter == 'w';
    while (word && *text != '\0' && isBlank(*text)) {
        ++text;
    }
    const bool limitedByWidth = conversion.widthFromArgument && !conversion.precision;
    const std::int64_t limit =
        limitedByWidth ? conversion.width : conversion.precision.value_or(kNoLimit);
    const bool stopAtBlank = word && !limitedByWidth;
    std::int64_t length = 0;
    while (length < limit && text[length] != '\0' && !(stopAtBlank && isBlank(text[length]))) {
        ++length;
    }
    return {text, static_cast<std::size_t>(length)};
}

class Formatter {
public:
    Formatter(TextBuilder& out, const char* format, std::va_list arguments)
        : out_(out), cursor_(format) {
        va_copy(arguments_, arguments);
    }
    ~Formatter() { va_end(arguments_); }
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;

    void run() {
        for (auto character = nextCharacter(); !character.empty(); character = nextCharacter()) {
            if (character == "%") {
                convert();
            } else {
                out_.append(character);
            }
        }
    }

private:
    // Empty at the end of the format, and from a malformed character on.
    std::string_view nextCharacter() {
        const char* start = cursor_;
        std::uint32_t codePoint = 0;
        if (*cursor_ == '\0' || qelt_utf8_decode_char(&cursor_, &codePoint) != kOk) {
            cursor_ = "";
            return {};
        }
        return {start, cursor_};
    }

    bool skip(char c) {
        const bool found = *cursor_ == c;
        cursor_ += found ? 1 : 0;
        return found;
    }

    std::int64_t readNumber() {
        const std::size_t digits = std::strspn(cursor_, "0123456789");
        const char* start = std::exchange(cursor_, cursor_ + digits);
        return digits > 0 ? qelt_string_atoi(start) : 0;
    }

    void readFlags(Conversion& conversion) {
        for (;; ++cursor_) {
            switch (*cursor_) {
                case '-': conversion.leftJustify = true; break;
                case '+': conversion.plusSign = true; break;
                case ' ': conversion.spaceSign = true; break;
                case '0': conversion.zeroPad = true; break;
                case '#': conversion.alternate = true; break;
                case '!': conversion.keepPoint = true; break;
                default: return;
            }
        }
    }

    Conversion readModifiers() {
        Conversion conversion;
        readFlags(conversion);
        conversion.widthFromArgument = skip('*');
        const std::int64_t width =
            conversion.widthFromArgument ? va_arg(arguments_, int) : readNumber();
        conversion.leftJustify = conversion.leftJustify || width < 0;
        conversion.width = std::abs(width);
        if (skip('.')) {
            conversion.precision = std::abs(skip('*') ? va_arg(arguments_, int) : readNumber());
        }
        if (skip('l')) {
            conversion.integerBits = skip('l') ? 64 : 32;
        } else if (skip('h')) {
            conversion.integerBits = skip('h') ? 8 : 16;
        }
        return conversion;
    }

    void convert() {
        Conversion conversion = readModifiers();
        const std::string_view letter = nextCharacter();
        conversion.letter = letter.empty() ? '\0' : letter.front();
        if (isOneOf(conversion.letter, "sw")) {
            const char* text = va_arg(arguments_, const char*);
            appendPadded(conversion, selectText(conversion, text != nullptr ? text : "(null)"));
        } else if (isOneOf(conversion.letter, "dihuoxXbpfeEgGc%")) {
            convertValue(conversion);
        } else {
            out_.append("%");
            out_.append(letter);
        }
    }

    void convertValue(Conversion conversion) {
        if (conversion.precision > kMaxPrecision) {
            conversion.precision = kMaxPrecision;
        }
        if (!isOneOf(conversion.letter, "c%")) {
            conversion.width = std::min(conversion.width, kMaxNumberWidth);
        }
        TextBuilder field;
        if (conversion.letter == '%') {
            field.append("%");
        } else if (conversion.letter == 'c') {
            convertCharacter(field, conversion);
        } else if (isOneOf(conversion.letter, "feEgG")) {
            formatFloat(field, conversion, va_arg(arguments_, double));
        } else {
            convertInteger(field, conversion);
        }
        if (field.failed()) {
            out_.fail();
        }
        appendPadded(conversion, field.text());
    }

    void convertCharacter(TextBuilder& field, const Conversion& conversion) {
        std::array<char, 8> bytes{};
        std::uint64_t length = 0;
        qelt_utf8_encode_char(bytes.data(), bytes.size(), va_arg(arguments_, unsigned), &length);
        for (std::int64_t i = 0; i < conversion.precision.value_or(1); ++i) {
            field.append({bytes.data(), length});
        }
    }

    void convertInteger(TextBuilder& field, const Conversion& conversion) {
        const bool wide = conversion.integerBits == 64 || conversion.letter == 'p';
        const int signBit = wide ? 63 : 31;
        const std::uint64_t bits = wide ? va_arg(arguments_, std::uint64_t)
                                        : std::uint64_t{va_arg(arguments_, std::uint32_t)};
        const bool negative = isSignedInteger(conversion.letter) && (bits >> signBit) != 0;
        const std::uint64_t magnitude = negative ? -bits : bits;
        const std::uint64_t kept = wide ? ~0ULL : (1ULL << conversion.integerBits) - 1;
        formatInteger(field, conversion, magnitude & kept, negative);
    }

    void appendPadded(const Conversion& conversion, std::string_view text) {
        const std::int64_t spaces = std::max<std::int64_t>(conversion.width - std::ssize(text), 0);
        out_.append(conversion.leftJustify ? 0 : spaces, ' ');
        out_.append(text);
        out_.append(conversion.leftJustify ? spaces : 0, ' ');
    }

    TextBuilder& out_;
    const char* cursor_;
    std::va_list arguments_;
};

std::uint64_t reportedSize(std::string_view text) {
    return text.empty() ? 0 : text.size() + 1;
}

}  // namespace

ResultCode qelt_string_format(TextBuilder& out, const char* format, std::va_list arguments) {
    Formatter(out, format != nullptr ? format : "", arguments).run();
    return kOk;
}

std::int32_t qelt_string_vasprintf(HostText& out, const char* format, std::va_list arguments) {
    TextBuilder builder;
    qelt_string_format(builder, format, arguments);
    const auto size = static_cast<std::int32_t>(reportedSize(builder.text()));
    out = std::move(builder).finish();
    return out != nullptr ? size : -1;
}

HostText qelt_string_asprintf(const char* format, ...) {
    HostText text;
    if (format != nullptr) {
        std::va_list arguments;
        va_start(arguments, format);
        qelt_string_vasprintf(text, format, arguments);
        va_end(arguments);
    }
    return text;
}

std::uint64_t qelt_string_snprintf(char* buffer, std::uint64_t size, const char* format, ...) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    TextBuilder builder;
    std::va_list arguments;
    va_start(arguments, format);
    qelt_string_format(builder, format, arguments);
    va_end(arguments);

    const std::string_view text = builder.failed() ? "" : builder.text();
    buffer[text.copy(buffer, size - 1)] = '\0';
    return reportedSize(text);
}

}  // namespace zpsdk
