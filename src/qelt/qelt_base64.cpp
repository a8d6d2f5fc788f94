/*
 * Encodes bytes as Base64 text in memory from the host allocator, which the caller gives back
 * through qelt_base64_free. The text is sized by an upper bound, then written group by group, and
 * its real length is taken from where the writing ended. Three bytes make a full group; a shorter
 * one can only come last, and is padded on request.
 */
#include "qelt/qelt_base64.h"

#include <algorithm>
#include <array>

#include "qelt/qelt_guard.h"

namespace zpsdk {
namespace {

constexpr LogSource kSource{"qelt_base64", Package::base64};
constexpr ResultCode kInvalidArgument = kSource.error(Reason::invalidArgument);

constexpr auto kAlphabet =
    std::to_array("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
using Alphabet = decltype(kAlphabet);

// One to three bytes give one character more than their number.
char* encodeGroup(ByteSpan group, const Alphabet& alphabet, char* out) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
        // The first byte goes to bits 16 to 23 whatever the group's size, so missing bytes count
        // as zero bits. "Ma" becomes 0x4d6100, and its top three sextets give "TWE".
        bits |= std::uint32_t{group[i]} << (16 - 8 * i);
    }
    for (std::size_t i = 0; i <= group.size(); ++i) {
        *out++ = alphabet[bits >> (18 - 6 * i) & 0x3f];
    }
    return out;
}

char* encode(ByteSpan data, const Alphabet& alphabet, bool pad, char* out) {
    for (; data.size() >= 3; data = data.subspan(3)) {
        out = encodeGroup(data.first(3), alphabet, out);
    }
    // An empty group would still yield one character, so it must not reach encodeGroup.
    if (data.empty()) {
        return out;
    }
    // One leftover byte gives two characters and two '=', two bytes give three and one.
    return std::fill_n(encodeGroup(data, alphabet, out), pad ? 3 - data.size() : 0, '=');
}

}  // namespace

ResultCode qelt_base64_encode(ByteSpan data, char** outText, std::uint64_t* outLength,
                              bool addNul) {
    return qelt_base64_encode_ex(data, outText, outLength, addNul, true, nullptr);
}

ResultCode qelt_base64_encode_ex(ByteSpan data, char** outText, std::uint64_t* outLength,
                                 bool addNul, bool pad, const char* replacements) {
    return catchingFailures(kSource, [&] {
        require(!data.empty() && outText != nullptr && outLength != nullptr, kInvalidArgument);
        auto alphabet = kAlphabet;
        if (replacements != nullptr) {
            // The second character is read only if the first isn't the terminator, so an empty
            // string isn't read past its end.
            require(replacements[0] != '\0' && replacements[1] != '\0', kInvalidArgument);
            std::copy_n(replacements, 2, &alphabet[62]);
        }
        std::uint64_t size = 0;
        qelt_base64_encoded_size(data.size(), &size, addNul);
        char* text = HostAllocator<char>().allocate(size);
        char* end = encode(data, alphabet, pad, text);
        if (addNul) {
            *end++ = '\0';
        }
        *outText = text;
        *outLength = end - text;
    });
}

// Four characters for every three bytes begun come to at most (length + 2) / 3 * 4. For 4 bytes
// the bound is exactly 8; for 3 it is 6, though 4 are written.
ResultCode qelt_base64_encoded_size(std::uint64_t length, std::uint64_t* outSize, bool addNul) {
    if (outSize == nullptr) {
        return report(kSource, kInvalidArgument);
    }
    *outSize = (length * 4 + 8) / 3 + (addNul ? 1 : 0);
    return kOk;
}

ResultCode qelt_base64_free(char* text) {
    hostFree(text);
    return kOk;
}

}  // namespace zpsdk
