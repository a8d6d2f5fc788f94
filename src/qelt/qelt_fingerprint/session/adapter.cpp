/*
 * Finds the first answer whose key has the same characters; a string_view compares text where two
 * char pointers would compare addresses. `text` is left alone on kUnsupported.
 */
#include "qelt/qelt_fingerprint/session/adapter.h"

#include <algorithm>
#include <string_view>

namespace zpsdk {

ResultCode answerFrom(std::span<const InfoAnswer> answers, const char* key, const char*& text) {
    const auto found = std::ranges::find(answers, std::string_view(key), &InfoAnswer::key);
    if (found == answers.end()) {
        return kUnsupported;
    }
    text = found->text;
    return kOk;
}

}  // namespace zpsdk
