// A label such as an algorithm's, as the name of a test that runs once for each.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace test {

// Letters and digits stay; anything else, which a test's name may not hold, becomes '_'.
inline std::string testNameOf(std::string_view label) {
    std::string name(label);
    std::ranges::replace_if(
        name, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
    return name;
}

}  // namespace test
