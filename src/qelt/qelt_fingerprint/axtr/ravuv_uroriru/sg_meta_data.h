// A module's settings as key/value pairs, in the form that listeners and containers read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vovezove {

// A view of what a CMetaDataManager owns. Each kind is sorted by the bytes of its keys, and one
// without entries has null arrays.
struct MetaData {
    std::uint32_t stringCount = 0;
    const char* const* stringKeys = nullptr;
    const char* const* stringValues = nullptr;
    std::uint32_t intCount = 0;
    const char* const* intKeys = nullptr;
    const std::uint32_t* intValues = nullptr;
    std::uint32_t floatCount = 0;
    const char* const* floatKeys = nullptr;
    const float* floatValues = nullptr;
};

// The value of the first entry of that kind with exactly this key.
std::optional<std::string_view> findString(const MetaData& metaData, std::string_view key);
std::optional<std::uint32_t> findInt(const MetaData& metaData, std::string_view key);
std::optional<float> findFloat(const MetaData& metaData, std::string_view key);

}  // namespace vovezove
