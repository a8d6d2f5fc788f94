#include "qelt/qelt_fingerprint/session/adapter.h"

#include <algorithm>
#include <string_view>

namespace zpsdk {

const InfoAnswer* findAnswer(std::span<const InfoAnswer> answers, const char* key) {
    const auto found = std::ranges::find(answers, std::string_view(key), &InfoAnswer::key);
    return found != answers.end() ? &*found : nullptr;
}

ResultCode giveAnswer(const InfoAnswer* answer, const char*& text) {
    if (answer == nullptr) {
        return kUnsupported;
    }
    text = answer->text;
    return kOk;
}

}  // namespace zpsdk
