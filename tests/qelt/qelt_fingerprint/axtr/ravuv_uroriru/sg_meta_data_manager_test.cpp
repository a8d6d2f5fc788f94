/*
 * Checks how the metadata manager turns named settings into a flat record of key and value arrays,
 * one pair for each kind. Settings go in through the setters, getMetaData() builds the record, and
 * the find functions read it back. The record belongs to the manager, and asking again after a
 * change ends the life of the earlier contents.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data_manager.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vovezove {
namespace {

TEST(MetaDataManager, ExportsEachKindInKeyOrder) {
    CMetaDataManager manager;
    manager.setBool("only_front_channels", true);
    // A kind without entries is exported as a null array; the bool counts as an integer.
    EXPECT_EQ(manager.getMetaData()->stringKeys, nullptr);
    EXPECT_EQ(manager.getMetaData()->floatValues, nullptr);

    manager.setStreamSpec({.domain = ESGInputDomain::windowedTime,
                           .windowType = ESGWindowType::blackmanNuttall,
                           .channelConfig = ESGChannelConfig::surround51,
                           .length = 0x1'0000'0400,
                           .sampleRate = 8000,
                           .overlapFraction = 0.25F});
    const MetaData& record = *manager.getMetaData();
    EXPECT_THAT(
        std::vector<std::string>(record.intKeys, record.intKeys + record.intCount),
        testing::ElementsAre("input_length", "only_front_channels", "sample_rate", "zero_padding"));
    EXPECT_THAT(std::vector(record.intValues, record.intValues + record.intCount),
                testing::ElementsAre(1024, 1, 8000, 0));
    EXPECT_EQ(findString(record, "window_type"), "blackman_nuttal");
    EXPECT_EQ(findString(record, "channel_config"), "5.1");
    EXPECT_EQ(findString(record, "input_domain"), "windowed_time");
    EXPECT_EQ(findFloat(record, "overlap_fraction"), 0.25F);
    // Lookups stay within their kind, and the rate is stored as an integer.
    EXPECT_EQ(findFloat(record, "sample_rate"), std::nullopt);
}

TEST(MetaDataManager, ARecordOutlivesChangesUntilItIsAskedForAgain) {
    CMetaDataManager manager;
    const std::string first(100, 'a');
    manager.setString("key", first);
    const MetaData* record = manager.getMetaData();
    const char* value = record->stringValues[0];
    // Without a change in between, asking again keeps the strings where they are.
    EXPECT_EQ(manager.getMetaData()->stringValues[0], value);

    manager.setString("key", "second");
    // Must come before the next getMetaData(), which replaces what the record shows.
    EXPECT_EQ(findString(*record, "key"), first);
    EXPECT_EQ(findString(*manager.getMetaData(), "key"), "second");
}

}  // namespace
}  // namespace vovezove
