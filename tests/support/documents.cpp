/*
 * Picks texts, timings and Base64 data out of result documents by plain string search, without
 * building an XML tree.
 */
#include "support/documents.h"

#include <stdexcept>

namespace test {

std::vector<std::string> elementTexts(std::string_view document, std::string_view name) {
    const std::string endTag = std::string("</").append(name).append(">");
    std::vector<std::string> texts;
    for (auto end = document.find(endTag); end != std::string_view::npos;
         end = document.find(endTag, end + 1)) {
        // The text starts after the nearest '>' before the end tag, which is why children are not
        // allowed. Without any '>', npos + 1 wraps to 0, the start of the document.
        const auto start = document.rfind('>', end) + 1;
        texts.emplace_back(document.substr(start, end - start));
    }
    return texts;
}

std::string withoutTimes(std::string document) {
    for (const std::string_view endTag : {"</COMP_TIME>", "</TOTAL_TIME>"}) {
        if (const auto end = document.find(endTag); end != std::string::npos) {
            const auto start = document.rfind('<', end - 1);
            document.erase(start, end + endTag.size() - start);
        }
    }
    return document;
}

Bytes decodeBase64(std::string_view text) {
    constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // For empty text or padding alone npos + 1 is 0, which leaves no digits.
    const std::string_view digits = text.substr(0, text.find_last_not_of('=') + 1);
    if (text.size() % 4 != 0 || digits.find_first_not_of(kDigits) != std::string_view::npos) {
        throw std::invalid_argument("not Base64");
    }
    Bytes bytes;
    std::size_t bits = 0;
    int held = 0;
    for (const char digit : digits) {
        bits = bits << 6 | kDigits.find(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            // Digits give 6 bits and bytes take 8, so four digits make three bytes. The cast drops
            // bits already used, and the spare bits of a padded group are left unread.
            bytes.push_back(static_cast<std::uint8_t>(bits >> held));
        }
    }
    return bytes;
}

}  // namespace test
