/*
 * Checks the signature handler from declaring features to the bytes it writes, together with the
 * variable-length numbers and the meta frame container beneath it. The Signature fixture
 * initialises a handler, and its tests mostly add matrices, write the signature and read it back
 * with readAuid, so they judge stored results and not inner state. The MetaFrames tests build
 * frame lists directly and look at their order, exact bytes and behaviour when empty.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "helpers.h"
#include "qelt/qelt_fingerprint/axtr/avfc/audio_sign_handler.h"
#include "qelt/qelt_fingerprint/axtr/avfc/vlq.h"
#include "support/auid_reader.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::Pair;

constexpr std::int16_t kShorts[] = {1, -2, 3, -4, 5, -6};

struct Signature : testing::Test {
    // Without init the handler refuses work, as the comparison with a fresh CAudioSignHandler
    // below shows.
    Signature() { handler.init(); }

    // Writing leaves the handler usable, so a test may call this several times between changes.
    Auid written() {
        std::ostringstream out;
        EXPECT_EQ(handler.writeSignature(out), 0);
        return readAuid(out.str());
    }

    CAudioSignHandler handler;
};

SMetaFrame frame(std::string_view tag, std::string_view data) {
    SMetaFrame result;
    result.set(tag, data.size(), avfc::asBytes(data).data());
    return result;
}

TEST(Vlq, UsesSevenBitsAByteMostSignificantFirst) {
    // Every byte but the last has its top bit set: 300 = 2 * 128 + 44 is stored as 0x82 0x2c.
    // Values containing a zero byte go through bytes, since a plain literal would end there.
    const std::pair<std::uint32_t, std::string> cases[] = {{0, bytes({0})},
                                                           {127, "\x7f"},
                                                           {128, bytes({0x81, 0})},
                                                           {300, "\x82\x2c"},
                                                           {16384, bytes({0x81, 0x80, 0})},
                                                           {0x7fffffff, "\x87\xff\xff\xff\x7f"}};
    for (const auto& [value, stored] : cases) {
        std::ostringstream out;
        EXPECT_EQ(writeVlq(out, value), stored.size());
        EXPECT_EQ(out.str(), stored);
        avfc::ByteReader in(avfc::asBytes(stored));
        EXPECT_EQ(readVlq(in), value);
    }
    // 31 bits are the limit; 0x7fffffff already takes five bytes.
    EXPECT_THROW(vlqSize(0x80000000), FeatureObjException);
}

TEST_F(Signature, HoldsItsFeaturesInTheOrderOfTheirNames) {
    handler.addFeature("b", 259, avfc::kInt16Index);
    handler.setFeatMsPerRow("b", 11.6F);
    handler.setFeatParam("b", "window", "hann");
    handler.setFeatParam("b", "gain", 0.25F);
    handler.setFeatParam("b", "bands", 2);
    // The column count comes before the row count: three rows of two here, then one more row of
    // two below.
    handler.appendMatrix("b", kShorts, 2, 3);
    handler.appendMatrix("b", kShorts, 2, 1);
    const float undeclared = 1.5F;
    // This feature was never declared, so the append creates it, with the type taken from the
    // pointer, the id 2027 and 0 for msPerRow.
    handler.appendMatrix("a", &undeclared, 1, 1);

    const Auid auid = written();
    ASSERT_THAT(auid.features,
                ElementsAre(Field(&AuidFeature::name, "a"), Field(&AuidFeature::name, "b")));
    EXPECT_EQ(auid.frames.size(), 2U);
    EXPECT_EQ(auid.feature("a").id, 2027);
    EXPECT_THAT(auid.feature("a").params, ElementsAre(Pair("msPerRow", "0")));
    EXPECT_THAT(auid.feature("a").values, ElementsAre(1.5));
    const AuidFeature& b = auid.feature("b");
    EXPECT_EQ(b.id, 259);
    EXPECT_EQ(b.cols, 2U);
    EXPECT_THAT(b.values, ElementsAre(1, -2, 3, -4, 5, -6, 1, -2));
    // Text and float parameters share one list, held as text and sorted by name, and the time per
    // row joins them as msPerRow. Whole numbers are kept apart.
    EXPECT_THAT(b.params, ElementsAre(Pair("gain", "0.25"), Pair("msPerRow", "11.6"),
                                      Pair("window", "hann")));
    EXPECT_THAT(b.intParams, ElementsAre(Pair("bands", 2)));
}

TEST_F(Signature, ADeclarationReplacesTheFeatureUnlessItsTypeIsUnknown) {
    std::uint32_t typeIndex = 0;
    // These three rows are of another type than the first declaration below, which must drop them
    // and leave 0 rows.
    handler.appendMatrix("f", kShorts, 2, 3);
    for (const char* tag : {"flt", "uchr", "usht", "shrt", "uint", "int"}) {
        handler.addFeature("f", 1, typeIndex++);
        // Index 6 is one past the last known type. Such a declaration is ignored without a
        // failure, so the type set just before must still be there.
        handler.addFeature("f", 1, 6);
        EXPECT_EQ(written().feature("f").type, tag);
        EXPECT_EQ(written().feature("f").rows, 0U);
        EXPECT_EQ(CFeatObjMap().createFeatureObject(tag)->getTypeName(), tag);
    }
    EXPECT_THROW(CFeatObjMap().createFeatureObject("dbl"), FeatureObjException);
}

TEST_F(Signature, TakesFramesFromAnyAddress) {
    // Aligning the storage for a float makes storage + 1 misaligned on every run, not just by
    // chance.
    alignas(float) std::uint8_t storage[1 + sizeof(float)] = {};
    const float value = 1.5F;
    std::memcpy(storage + 1, &value, sizeof value);
    handler.appendMatrix("f", reinterpret_cast<const float*>(storage + 1), 1, 1);
    EXPECT_THAT(written().feature("f").values, ElementsAre(1.5));
}

TEST_F(Signature, RefusesWrongCallsAndKeepsWhatItHas) {
    handler.appendMatrix("f", kShorts, 2, 1);
    const std::uint16_t otherType[] = {1, 2};
    EXPECT_EQ(failureOf([&] { handler.appendMatrix("f", otherType, 2, 1); }),
              " cast failed (appendMatrix) ");
    EXPECT_EQ(failureOf([&] { handler.appendMatrix("f", kShorts, 3, 1); }),
              "different column sizes");
    // The refused append must not leave an empty "g" behind; the two calls after it and the final
    // check rely on that.
    EXPECT_EQ(failureOf([&] { handler.appendMatrix("g", kShorts, 0, 1); }), "column size is 0");
    EXPECT_EQ(failureOf([&] { handler.setFeatParam("g", "k", 1); }),
              " not found in map (setFeatParam) ");
    EXPECT_EQ(failureOf([&] { handler.setFeatMsPerRow("g", 1); }),
              " not found in map (setFeatMsPerRow), featname: g");
    // Both sides are initialised here, but no active feature has been set. The next comparison
    // fails earlier, with another exception type, as its argument was never initialised.
    EXPECT_EQ(failureOf([&] { handler.compare(handler); }),
              "Active feature not set or type mismatch");
    EXPECT_THROW(handler.compare(CAudioSignHandler()), AudioSignException);
    EXPECT_THAT(written().features, ElementsAre(Field(&AuidFeature::values, ElementsAre(1, -2))));
}

TEST_F(Signature, WritesNothingWithoutFeaturesOrAfterClear) {
    std::ostringstream out;
    EXPECT_EQ(failureOf([&] { handler.writeSignature(out); }),
              "CFeatureObject: no feature object to stream");
    handler.clear();
    // After clear the write reports -1 instead of throwing, and adding a feature fails too. The
    // shared stream shows at the end that neither write put out a byte.
    EXPECT_EQ(handler.writeSignature(out), -1);
    EXPECT_EQ(failureOf([&] { handler.addFeature("f", 1, 6); }), " AudioSignMulti not valid ");
    EXPECT_EQ(out.str(), "");
}

TEST(MetaFrames, TheTimeAndTheFeaturesReplaceStoredFramesOfTheirTags) {
    CSignDataMulti data;
    // Two of the stored frames carry tags that are generated afresh. They must be dropped, not
    // doubled, while TIT2 stays and comes first.
    data.metaFrames = {frame("TIME", "old"), frame("FeatObj", "old"), frame("TIT2", "title")};
    data.time = 0x01020304;
    data.addFeatureObject(std::make_unique<CFeatureObject<float>>("f", 1));
    MetaFrameList list;
    data.buildMetaFrames(list);
    std::ostringstream out;
    list.writeAuid(out);
    // The time is stored as four bytes, the highest first, so 0x01020304 reads as 1, 2, 3, 4.
    EXPECT_THAT(readAuid(out.str()).frames, ElementsAre(testing::FieldsAre("TIT2", "title"),
                                                        testing::FieldsAre("TIME", "\1\2\3\4"),
                                                        Field(&AuidFrame::tag, "FeatObj")));
}

TEST(MetaFrames, TheContainerHasItsDocumentedBytes) {
    // The length is chosen so that the frame data is 5 bytes for the counted tag plus 123 for the
    // counted title, or 128, the first size that needs two bytes.
    const std::string title(122, 't');
    MetaFrameList list;
    list.frames = {frame("TPE1", "a"), frame("TIT2", title), frame("TPE1", "b")};
    // Both TPE1 frames must go, the one before the title and the one after it.
    list.removeFrames("TPE1");
    std::ostringstream out;
    EXPECT_EQ(list.writeAuid(out), 0);
    // The outer size 0x81 7 is 135: one zero byte, four for META, two for its size and 128 of
    // frame data.
    EXPECT_EQ(out.str(), "AUID" + u32(5) + bytes({0x81, 7, 0}) + "META" + bytes({0x81, 0}) +
                             counted("TIT2") + counted(title));
}

TEST(MetaFrames, AnEmptyListIsNotWritten) {
    std::ostringstream out;
    EXPECT_EQ(failureOf([&] { MetaFrameList().writeAuid(out); }), "no data to write!");
    // Capturing has to start before the call, because writeMeta reports an empty list on stderr
    // and returns 1, where writeAuid throws.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MetaFrameList().writeMeta(out), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR no meta data to write!\n");
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace test
