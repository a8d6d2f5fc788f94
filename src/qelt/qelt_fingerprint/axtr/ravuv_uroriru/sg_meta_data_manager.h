// Collects the settings that describe a module and exports them as MetaData.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {

class CMetaDataManager {
public:
    CMetaDataManager() = default;
    CMetaDataManager(const CMetaDataManager&) = delete;
    CMetaDataManager& operator=(const CMetaDataManager&) = delete;
    virtual ~CMetaDataManager() = default;

    // Each inserts or overwrites. One key may have a value of each kind at once.
    void setString(std::string_view key, std::string_view value);
    void setInt(std::string_view key, std::uint32_t value);
    void setInt(std::string_view key, std::int32_t value);
    void setFloat(std::string_view key, float value);
    void setBool(std::string_view key, bool value);  // as the integer 1 or 0

    // Sets one key for each field of the stream.
    void setStreamSpec(const StreamSpec& stream);

    // Never null. The record and its arrays hold until the first call after a setter, which is also
    // the only call that allocates.
    const MetaData* getMetaData();

private:
    // The arrays behind the exported record.
    struct Arrays {
        std::vector<std::string> stringCopies;
        std::vector<const char*> stringKeys;
        std::vector<const char*> stringValues;
        std::vector<const char*> intKeys;
        std::vector<std::uint32_t> intValues;
        std::vector<const char*> floatKeys;
        std::vector<float> floatValues;
    };

    void exportRecord();

    std::map<std::string, std::string> strings_;
    std::map<std::string, std::uint32_t> ints_;
    std::map<std::string, float> floats_;
    Arrays arrays_;
    MetaData record_;
    bool changed_ = false;
};

}  // namespace vovezove
