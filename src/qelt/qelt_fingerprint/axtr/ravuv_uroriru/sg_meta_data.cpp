/*
 * Looks up a setting by key in an exported record, with one linear search shared by the three
 * kinds of value.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data.h"

namespace vovezove {
namespace {

template <typename Value>
std::optional<Value> find(std::uint32_t count, const char* const* keys, const Value* values,
                          std::string_view key) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // The view makes this compare characters, not addresses. With a count of 0 the null arrays
        // are not touched.
        if (keys[i] == key) {
            return values[i];
        }
    }
    return std::nullopt;
}

}  // namespace

// The view points into the record's strings and lasts no longer than they do.
std::optional<std::string_view> findString(const MetaData& metaData, std::string_view key) {
    return find(metaData.stringCount, metaData.stringKeys, metaData.stringValues, key);
}

std::optional<std::uint32_t> findInt(const MetaData& metaData, std::string_view key) {
    return find(metaData.intCount, metaData.intKeys, metaData.intValues, key);
}

std::optional<float> findFloat(const MetaData& metaData, std::string_view key) {
    return find(metaData.floatCount, metaData.floatKeys, metaData.floatValues, key);
}

}  // namespace vovezove
