#include "qelt/qelt_string.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "qelt/qelt_log.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"qelt_string", Package::string};

constexpr std::uint8_t kContinuationTag = 0x80;
constexpr std::uint8_t kContinuationBits = 0x3f;

template <typename Integer>
void writeDecimal(Integer value, char* buffer, std::uint64_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    DecimalText digits;
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    const auto kept = std::min<std::uint64_t>(end - digits.data(), size - 1);
    *std::copy(end - kept, end, buffer) = '\0';
}

// The bytes of the character that `text` begins with, or 0 when it is malformed.
int decodeUtf8(const char* text, std::uint32_t& codePoint) {
    const auto lead = static_cast<std::uint8_t>(*text);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    const int length = std::countl_one(lead);
    if (length != 2 && length != 3) {
        return 0;
    }
    codePoint = lead & (0x7fU >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & ~kContinuationBits) != kContinuationTag) {
            return 0;
        }
        codePoint = codePoint << 6 | (next & kContinuationBits);
    }
    return length;
}

}  // namespace

std::uint64_t qelt_string_length(const char* text) {
    return text != nullptr ? std::strlen(text) : 0;
}

std::uint64_t qelt_string_size(const char* text) {
    return text != nullptr ? std::strlen(text) + 1 : 0;
}

bool qelt_string_equal(const char* a, const char* b, bool fold) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    const std::string_view left = a;
    const std::string_view right = b;
    return fold ? std::ranges::equal(left, right, {}, toUpperAscii, toUpperAscii) : left == right;
}

bool qelt_string_is_empty(const char* text) {
    std::uint32_t first = 0;
    return text == nullptr || *text == '\0' || decodeUtf8(text, first) == 0;
}

HostText qelt_string_dup(const char* text) {
    const std::uint64_t size = qelt_string_size(text);
    HostText copy(size != 0 ? static_cast<char*>(hostAllocate(size)) : nullptr);
    if (copy != nullptr) {
        zpsdk_manager_memcpy(copy.get(), text, size);
    }
    return copy;
}

void qelt_string_free(char* text) {
    hostFree(text);
}

std::int32_t qelt_string_atoi(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    text += std::strspn(text, " \t\n\v\f\r");
    const bool negative = *text == '-';
    if (negative || *text == '+') {
        ++text;
    }
    const std::int64_t limit =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = std::min(magnitude * 10 + (*text - '0'), limit);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

void qelt_string_itoa(std::int64_t value, char* buffer, std::uint64_t size) {
    writeDecimal(value, buffer, size);
}

void qelt_string_utoa(std::uint64_t value, char* buffer, std::uint64_t size) {
    writeDecimal(value, buffer, size);
}

ResultCode qelt_utf8_decode_char(const char** text, std::uint32_t* outCodePoint) {
    if (text == nullptr || *text == nullptr || outCodePoint == nullptr) {
        return report(kSource, Reason::invalidArgument);
    }
    std::uint32_t codePoint = 0;
    const int length = decodeUtf8(*text, codePoint);
    if (length == 0) {
        return report(kSource, Reason::malformedUtf8);
    }
    *text += length;
    *outCodePoint = codePoint;
    return kOk;
}

ResultCode qelt_utf8_encode_char(char* buffer, std::uint64_t size, std::uint32_t codePoint,
                                 std::uint64_t* outLength) {
    // The first code point that needs two bytes, three bytes, and so on.
    constexpr std::array<std::uint32_t, 5> kLimits{0x80, 0x800, 0x10000, 0x200000, 0x4000000};
    constexpr std::array<std::uint8_t, 6> kLeadTags{0x00, 0xc0, 0xe0, 0xf0, 0xf8, 0xfc};
    if (buffer == nullptr) {
        return report(kSource, Reason::invalidArgument);
    }
    const std::uint64_t continuations =
        std::ranges::upper_bound(kLimits, codePoint) - kLimits.begin();
    const std::uint64_t length = continuations + 1;
    if (size <= length) {
        return report(kSource, Reason::bufferTooSmall);
    }
    for (std::uint64_t i = continuations; i > 0; --i, codePoint >>= 6) {
        buffer[i] = static_cast<char>(kContinuationTag | (codePoint & kContinuationBits));
    }
    buffer[0] = static_cast<char>(kLeadTags[continuations] | codePoint);
    buffer[length] = '\0';
    setOptional(outLength, length);
    return kOk;
}

}  // namespace zpsdk
