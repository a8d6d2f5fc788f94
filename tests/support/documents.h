// Reading the result documents back, with none of the code that wrote them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/signals.h"

namespace test {

// The texts of all elements of that name, in order. They must have no children.
std::vector<std::string> elementTexts(std::string_view document, std::string_view name);

// The document without COMP_TIME and TOTAL_TIME, which differ from run to run.
std::string withoutTimes(std::string document);

// Throws on anything but padded standard Base64.
Bytes decodeBase64(std::string_view text);

}  // namespace test
