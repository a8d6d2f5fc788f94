/*
 * Collects settings in three sorted maps and lays them out as flat arrays when a reader asks for
 * them. The setters write to a map and raise changed_; getMetaData() then rebuilds the arrays and
 * the record once and hands out the same record until the next change.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data_manager.h"

#include <utility>

namespace vovezove {
namespace {

// Entries are never erased, so the keys can point into the map.
template <typename Value>
void split(const std::map<std::string, Value>& entries, std::vector<const char*>& keys,
           std::vector<Value>& values) {
    keys.reserve(entries.size());
    values.reserve(entries.size());
    for (const auto& [key, value] : entries) {
        keys.push_back(key.c_str());
        // Values are copied, so a later setter that overwrites an entry does not alter the arrays
        // already exported.
        values.push_back(value);
    }
}

template <typename Value>
const Value* dataOrNull(const std::vector<Value>& values) {
    // data() of an empty vector need not be null, but the record promises null for a kind without
    // entries.
    return values.empty() ? nullptr : values.data();
}

}  // namespace

void CMetaDataManager::setString(std::string_view key, std::string_view value) {
    // Overwriting keeps the key that is already in the map, so key pointers exported earlier stay
    // valid.
    strings_.insert_or_assign(std::string(key), std::string(value));
    changed_ = true;
}

void CMetaDataManager::setInt(std::string_view key, std::uint32_t value) {
    ints_.insert_or_assign(std::string(key), value);
    changed_ = true;
}

void CMetaDataManager::setInt(std::string_view key, std::int32_t value) {
    // The bits are kept: -1 is stored as 4294967295.
    setInt(key, static_cast<std::uint32_t>(value));
}

void CMetaDataManager::setFloat(std::string_view key, float value) {
    floats_.insert_or_assign(std::string(key), value);
    changed_ = true;
}

void CMetaDataManager::setBool(std::string_view key, bool value) {
    setInt(key, value ? 1 : 0);
}

void CMetaDataManager::setStreamSpec(const StreamSpec& stream) {
    setString("window_type", windowTypeName(stream.windowType));
    setFloat("window_param", stream.windowParameter);
    setString("channel_config", channelConfigName(stream.channelConfig));
    setInt("input_length", static_cast<std::uint32_t>(stream.length));
    setInt("zero_padding", static_cast<std::uint32_t>(stream.zeroPadding));
    setInt("sample_rate", stream.sampleRate);
    setFloat("overlap_fraction", stream.overlapFraction);
    setString("input_domain", inputDomainName(stream.domain));
}

const MetaData* CMetaDataManager::getMetaData() {
    if (changed_) {
        exportRecord();
        // Cleared after the export, so that if memory runs out the next call tries again.
        changed_ = false;
    }
    return &record_;
}

// The old record stays whole until the new one has all its memory.
void CMetaDataManager::exportRecord() {
    Arrays fresh;
    split(strings_, fresh.stringKeys, fresh.stringCopies);
    split(ints_, fresh.intKeys, fresh.intValues);
    split(floats_, fresh.floatKeys, fresh.floatValues);
    // Pointers are taken once stringCopies is complete, because its growth could move short
    // strings and leave them dangling.
    fresh.stringValues.reserve(strings_.size());
    for (const std::string& value : fresh.stringCopies) {
        fresh.stringValues.push_back(value.c_str());
    }

    // Moving the vectors hands over their buffers, so the pointers into stringCopies stay good. It
    // must come before the record is filled, which reads arrays_.
    arrays_ = std::move(fresh);
    record_ = {
        .stringCount = static_cast<std::uint32_t>(strings_.size()),
        .stringKeys = dataOrNull(arrays_.stringKeys),
        .stringValues = dataOrNull(arrays_.stringValues),
        .intCount = static_cast<std::uint32_t>(ints_.size()),
        .intKeys = dataOrNull(arrays_.intKeys),
        .intValues = dataOrNull(arrays_.intValues),
        .floatCount = static_cast<std::uint32_t>(floats_.size()),
        .floatKeys = dataOrNull(arrays_.floatKeys),
        .floatValues = dataOrNull(arrays_.floatValues),
    };
}

}  // namespace vovezove
