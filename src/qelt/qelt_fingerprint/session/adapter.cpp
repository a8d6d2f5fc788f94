#include "qelt/qelt_fingerprint/session/adapter.h"

#include <algorithm>
#include <string_view>

namespace zpsdk {

const char* lookUpAnswer(std::span<const InfoAnswer> answers, const char* key) {
    const auto found = std::ranges::find(answers, std::string_view(key), &InfoAnswer::key);
    require(found != answers.end(), kUnsupported);
    return found->text;
}

}  // namespace zpsdk
