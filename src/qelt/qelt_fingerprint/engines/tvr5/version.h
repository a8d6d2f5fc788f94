// The name and the version that the engine reports.
#pragma once

#include <array>
#include <cstdint>

namespace zpsdk::tvr5 {

struct VersionRecord {
    std::array<std::uint8_t, 4> numbers;
    const char* build;
    std::uint32_t reserved;
    const char* arithmetic;
};

constexpr VersionRecord tvr5_engine_version_record() {
    return {{3, 3, 1, 12}, "Aug 24 2010 16:22:32", 0, "Floating-point"};
}

constexpr const char* tvr5_engine_get_name() {
    return "TVR5 Feature Extractor";
}

// The major number is element 1 and the minor is element 2, so {3, 3, 1, 12} reports 3 and 1.
// Elements 0 and 3 reach neither accessor, and a change to the order of the array changes both
// results.
constexpr int tvr5_engine_get_version_major() {
    return tvr5_engine_version_record().numbers[1];
}

constexpr int tvr5_engine_get_version_minor() {
    return tvr5_engine_version_record().numbers[2];
}

}  // namespace zpsdk::tvr5
