// The fields of the classifier's record as text, by data-information key.
#pragma once

#include <string_view>

#include "qelt/qelt_fingerprint/engines/acr/result.h"
#include "qelt/qelt_memory.h"

namespace zpsdk {

// Null for a class code that has no name. Throws std::bad_alloc, or a Failure for an unknown key.
HostText describeResult(const acr::AcrResult& result, std::string_view key);

}  // namespace zpsdk
