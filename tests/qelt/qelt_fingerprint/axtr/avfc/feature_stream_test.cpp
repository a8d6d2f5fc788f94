/*
 * Checks how feature objects are written to a byte stream and read back. Small helpers build
 * streams piece by piece, from header through optional parameter and quantiser sections to the
 * matrix, so that a test can damage one piece and leave the others valid. The tests cover exact
 * bytes, round trips, older versions, quantised matrices, refused input and limits on memory. A
 * quantised matrix holds one byte per value, a level, which the quantiser of its column turns back
 * into a float.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <limits>
#include <new>

#include "helpers.h"
#include "support/allocations.h"
#include "support/auid_reader.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::FloatEq;
using testing::FloatNear;
using testing::Pair;

constexpr const char* kFormatError = "CFeatureObject: format error in input stream";

// The size announced must be the size written, since callers allocate their buffer by it.
std::string streamOf(CFeatureObjectBase& feature) {
    std::vector<std::uint8_t> stream(feature.getStreamSize());
    EXPECT_EQ(feature.writeToStream(stream), stream.size());
    return {stream.begin(), stream.end()};
}

// A successful read must use up the whole stream.
void load(CFeatureObjectBase& feature, const std::string& stream) {
    EXPECT_EQ(feature.readFromStream(exactCopy(stream)), stream.size());
}

// Reads into a new object, so that nothing carries over between cases, and gives the message of
// the failure or "no failure".
template <typename T = float>
std::string readFailure(const std::string& stream) {
    CFeatureObject<T> feature;
    return failureOf([&] { load(feature, stream); });
}

// The id 5 has no quantiser of its own, unlike 2 and 3, so a float matrix after this header is
// taken as it stands.
std::string header(std::uint16_t version = 3) {
    return u16(version) + u16(5) + counted("ab") + counted("flt");
}

// One row with a column for each byte. As the header names floats, such a matrix needs quantisers
// to be read.
std::string levelMatrix(const std::string& row) {
    return "\3" + binaryMatrix("uchr", 1, row.size(), row);
}

std::string oneFloat() {
    return "\3" + binaryMatrix("flt", 1, 1, f32(1));
}

// The field goes in as it is, without a length, because the versions differ in how they store one.
std::string oneParam(const std::string& mapType, const std::string& field) {
    return counted("Param") + "\1" + counted(mapType) + "\1" + counted("k") + field;
}

// One quantiser in 14 bytes: 1 + 4 + 4 + 2 + 2 + 1. Kind 4 is followed by two floats and kind 5 by
// one float per level, which callers append themselves.
std::string record(std::uint8_t kind, float min, float max, std::uint16_t cols,
                   std::uint16_t levels, bool zeroFlag = false) {
    return bytes({kind}) + f32(min) + f32(max) + u16(cols) + u16(levels) + bytes({zeroFlag});
}

// The size counts itself and the count after it, 4 + 2 = 6 bytes, on top of the records.
std::string quantBlock(std::uint16_t count, const std::string& records) {
    return counted("Quant") + u32(6 + records.size()) + u16(count) + records;
}

TEST(FeatureStream, HasItsDocumentedBytes) {
    CFeatureObject<std::uint8_t> feature("ab", 7);
    appendValues<std::uint8_t>(feature.matrix(), 2, {1, 2});
    const std::string head = bytes({0, 3, 0, 7, 2, 0x61, 0x62, 4, 0x75, 0x63, 0x68, 0x72});
    const std::string matrix =
        bytes({3,    0x4D, 0x41, 0x54, 0x0A, 0x75, 0x63, 0x68, 0x72, 0x62, 0x69, 0x6E,
               0x0A, 0,    0,    0,    1,    0,    0,    0,    2,    1,    2});
    EXPECT_EQ(streamOf(feature), head + matrix);
    feature.setIntParam("k", -2);
    // Parameters stand between the head and the matrix. The integer is stored as four bytes in
    // two's complement, with a length in front.
    EXPECT_EQ(streamOf(feature), head + oneParam("int", counted(u32(0xfffffffe))) + matrix);
}

template <typename T>
struct FeatureStreamOf : testing::Test {};
using ElementTypes =
    testing::Types<std::uint8_t, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t, float>;
TYPED_TEST_SUITE(FeatureStreamOf, ElementTypes, );

TYPED_TEST(FeatureStreamOf, EachTypeRoundTrips) {
    using Limits = std::numeric_limits<TypeParam>;
    // The type's extremes show a value that is narrowed or given the wrong sign on its way.
    const std::vector<TypeParam> values{Limits::lowest(), Limits::max(), 0, 1, 2, 100};
    // 259 is 0x0103, so both bytes count, and swapping them would give 769.
    CFeatureObject<TypeParam> feature("name", 259);
    appendValues(feature.matrix(), 3, values);
    // 300 characters are more than a length of one byte can express.
    feature.setStringParam("long", std::string(300, 'x'));
    feature.setIntParam("bands", -24);
    feature.setMsPerRow(11.5F);
    // The pace is stored in the stream as a parameter. Reading takes it out again, which is why it
    // is missing from the parameters expected below.
    feature.storeMsPerRowParam();
    const std::string stream = streamOf(feature);
    EXPECT_EQ(readFeatureStream(stream).values, std::vector<double>(values.begin(), values.end()));

    CFeatureObject<TypeParam> copy;
    // Loading must replace what the object held, so this entry may not survive.
    copy.setIntParam("stale", 1);
    load(copy, stream);
    EXPECT_EQ(copy.getName(), "name");
    EXPECT_EQ(copy.getId(), 259);
    EXPECT_EQ(copy.getMsPerRow(), 11.5F);
    EXPECT_THAT(copy.getParams(), ElementsAre(Pair("long", std::string(300, 'x'))));
    EXPECT_THAT(copy.getIntParams(), ElementsAre(Pair("bands", -24)));
    EXPECT_EQ(copy.matrix().cols(), 3U);
    EXPECT_EQ(valuesOf(copy.matrix()), values);
}

TEST(FeatureStream, OlderVersionsGiveTheLengthOfAValueInTheirOwnWays) {
    struct Case {
        std::uint16_t version;
        std::string value, stringLength, intField;
    };
    // Version 1 has strings of a fixed 32 bytes and bare integers. Version 2 puts a byte before a
    // string, 0xc8 = 200, and a length before an integer, whose surplus bytes are skipped. 0xffff
    // writes the string length in groups of seven bits, the highest first, with the top bit set on
    // all but the last: 1 * 128 + 0x48 = 200.
    const Case cases[] = {
        {1, std::string(32, 'x'), "", u32(9)},
        {2, std::string(200, 'x'), "\xc8", counted(u32(9) + "skipped")},
        {0xffff, std::string(200, 'x'), "\x81\x48", counted(u32(9))},
    };
    for (const Case& c : cases) {
        CFeatureObject<float> feature;
        load(feature, header(c.version) + oneParam("string", c.stringLength + c.value) +
                          oneParam("int", c.intField) + oneFloat());
        EXPECT_THAT(feature.getParams(), ElementsAre(Pair("k", c.value)));
        EXPECT_THAT(feature.getIntParams(), ElementsAre(Pair("k", 9)));
        // The stream names no pace, so the default applies.
        EXPECT_EQ(feature.getMsPerRow(), 30);
    }
}

TEST(FeatureStream, FloatsOfIdsTwoAndThreeTravelAsLevelsAndComeBackAsTheirCentres) {
    struct Case {
        std::uint16_t id;
        std::vector<float> written;
        std::vector<double> stored;
        std::vector<float> read;
    };
    // The first column divides 0 to 1 into 256 levels: 0.5 has level 128 and comes back as the
    // centre, 128.5 / 256. The second covers a tenth of that: 0.0251 * 2560 = 64.3, so level 64,
    // which comes back as 64.5 / 2560. The single column of the next case is stored as a plain
    // float although its id is 2 as well.
    const Case cases[] = {
        {2, {0.5F, 0.0251F, 0.7F}, {128, 64, 0}, {128.5F / 256, 6.45F / 256, 0}},
        {2, {0.75F}, {0.75}, {0.75F}},
        {3, {1e-5F}, {128}, {1.0366329e-5F}},
    };
    for (const Case& c : cases) {
        CFeatureObject<float> feature("q", c.id);
        appendValues(feature.matrix(), c.written.size(), c.written);
        const std::string stream = streamOf(feature);
        const AuidFeature parsed = readFeatureStream(stream);
        EXPECT_EQ(parsed.type, "flt");
        // No block is written for these ids: the reader picks the quantisers by the id alone.
        EXPECT_EQ(parsed.quantBlock, "");
        EXPECT_EQ(parsed.values, c.stored);
        load(feature, stream);
        EXPECT_THAT(valuesOf(feature.matrix()), testing::Pointwise(FloatEq(), c.read));
    }
}

TEST(FeatureStream, AStoredQuantBlockDecodesItsColumnsAndIsWrittenBackUnchanged) {
    const std::string block =
        quantBlock(5, record(1, 0, 8, 2, 5, true) + record(2, 0, 4, 1, 2) + record(3, 0, 2, 1, 1) +
                          record(4, 0, 4, 1, 2) + f32(1) + f32(1) + record(5, 0, 9, 1, 3) + f32(1) +
                          f32(2) + f32(3));
    const std::string levels = bytes({0, 2, 1, 0, 1, 2, 0, 4, 1, 0, 0, 0, 1, 0});
    const std::string stream = header() + block + "\3" + binaryMatrix("uchr", 2, 7, levels);
    CFeatureObject<float> feature;
    load(feature, stream);
    // With the zero flag one of the five levels stands for 0 itself, so the steps of the first two
    // columns are 8 / 4 = 2 wide and level 2 is 2.5 * 2 = 5. The third column is logarithmic: its
    // steps are 4 / 2 = 2 wide, and level 1 is 10 to the power of 1.5 * 2, which is 1000.
    EXPECT_THAT(valuesOf(feature.matrix()),
                ElementsAre(0, 5, 1000, FloatEq(1), FloatNear(3, 0.01F), 2, 0, 9, 3, 10, FloatEq(1),
                            FloatNear(1, 0.01F), 1, 0));
    // The head of 6 bytes, five records of 14, two floats for kind 4 and three for kind 5.
    EXPECT_EQ(feature.getQuantBlockSize(), 6U + 5 * 14 + 8 + 12);
    // Writing has to find the very levels that were read, from the floats they became.
    EXPECT_EQ(streamOf(feature), stream);
    EXPECT_EQ(streamOf(*feature.createExcerpt(0, 0)), stream);

    // The new matrix has one column, which the block kept from the stream doesn't fit, so writing
    // must fail rather than give a stream that can't be read.
    feature.releaseMatrix();
    appendValues<float>(feature.matrix(), 1, {1});
    EXPECT_EQ(failureOf([&] { streamOf(feature); }), kFormatError);
}

// Far more rows than a quantiser converts in one call.
TEST(FeatureStream, EveryRowOfALongQuantisedMatrixComesBack) {
    constexpr int kRows = 10'000;
    std::string levels;
    std::vector<float> values;
    for (int row = 0; row < kRows; ++row) {
        // 251 and 7 share no factor, so a pair of levels recurs after 1757 rows. Rows lost or
        // repeated at a boundary between calls therefore show.
        levels += bytes({static_cast<std::uint8_t>(row % 251), static_cast<std::uint8_t>(row % 7)});
        // The steps are 256 / 256 = 1 and 16 / 8 = 2 wide, and a level is read as its centre:
        // level 3 gives 3.5 in the first column and 7 in the second.
        values.insert(values.end(), {row % 251 + 0.5F, 2.0F * (row % 7) + 1});
    }
    const std::string block = quantBlock(2, record(1, 0, 256, 1, 256) + record(1, 0, 16, 1, 8));
    CFeatureObject<float> feature;
    load(feature, header() + block + "\3" + binaryMatrix("uchr", kRows, 2, levels));
    EXPECT_EQ(valuesOf(feature.matrix()), values);
}

TEST(FeatureStream, EveryCutIsRefused) {
    const std::string front = header() + oneParam("string", counted("v")) +
                              oneParam("int", counted(u32(1))) +
                              quantBlock(1, record(1, 0, 1, 2, 256));
    const std::string stream = front + levelMatrix("ab");
    EXPECT_EQ(readFailure(stream), "no failure");
    for (std::size_t length = 0; length < stream.size(); ++length) {
        const std::string failure = readFailure(stream.substr(0, length));
        // Cuts up to the start of the matrix share one message. A cut inside the matrix may be
        // reported differently, so there it is enough that reading fails.
        if (length <= front.size()) {
            EXPECT_EQ(failure, kFormatError) << length;
        }
        EXPECT_NE(failure, "no failure") << length;
    }
}

TEST(FeatureStream, RefusesStreamsThatLie) {
    const auto quantised = [](const std::string& block) {
        return header() + block + levelMatrix("\1\2");
    };
    // Three of the string lengths are wrong in ways of their own. The first is 2^31 - 1, far more
    // than the stream holds. The second is 2^32 + 1, which would pass as 1 if it wrapped in 32
    // bits, as one byte follows. The third is 1, written with a needless leading group. In the
    // last case the quantiser has two levels, 0 and 1, but the matrix contains a 2.
    const std::pair<std::string, std::string> cases[] = {
        {header(4) + oneFloat(), "CFeatureObject: unsupported stream version"},
        {header() + counted("Extra") + oneFloat(), "CFeatureObject: unsupported sub tag in stream"},
        {header() + oneParam("double", ""), "CFeatureObject: unsupported type of parameter map"},
        {header() + oneFloat() + "x", "too few elements in buffer"},
        {header() + "\3" + binaryMatrix("int", 1, 1, u32(1)),
         "CFeatureObject: feature type mismatch"},
        {header() + oneParam("string", "\x87\xff\xff\xff\x7f") + oneFloat(), kFormatError},
        {header() + oneParam("string", "\x90\x80\x80\x80\1v") + oneFloat(), kFormatError},
        {header() + oneParam("string", "\x80\1v") + oneFloat(), kFormatError},
        {header() + oneParam("int", counted("ab")) + oneFloat(), kFormatError},
        {quantised(""), "CFeatureObject: feature type conversion requieres a quantizer"},
        {quantised(quantBlock(1, record(1, 0, 1, 2, 2))), kFormatError},
    };
    for (const auto& [stream, message] : cases) {
        EXPECT_EQ(readFailure(stream), message) << testing::PrintToString(stream);
    }
    EXPECT_EQ(readFailure<std::uint16_t>(header() + "\3" + binaryMatrix("shrt", 1, 1, u16(1))),
              "CFeatureObject: feature type mismatch");
}

// A stream with the block and this matrix part, read into a CFeatureObject<T>.
template <typename T>
auto readerOf(const std::string& matrixPart) {
    // The matrix part is captured by value because the reader returned lives on after the argument
    // is gone.
    return [matrixPart](const std::string& block) {
        return readFailure<T>(header() + block + matrixPart);
    };
}

// A block is checked in full even when the matrix holds plain values and no level has to be
// decoded. The four readers differ in element type and in whether they need the quantisers, yet
// all must give the same verdict on a block. Their matrices have two columns, as many as the valid
// record covers.
TEST(FeatureStream, RefusesABadQuantBlockWhetherOrNotItsMatrixIsQuantised) {
    const std::pair<const char*, std::function<std::string(const std::string&)>> readers[]{
        {"levels", readerOf<float>(levelMatrix("\1\2"))},
        {"floats", readerOf<float>("\3" + binaryMatrix("flt", 1, 2, f32(1) + f32(2)))},
        {"bytes", readerOf<std::uint8_t>(levelMatrix("\1\2"))},
        {"integers", readerOf<std::int32_t>("\3" + binaryMatrix("int", 1, 2, u32(1) + u32(2)))},
    };
    const std::string uniform = record(1, 0, 1, 2, 4);
    // A record may cover no columns, as the second block shows, but its parameters are still
    // checked, as the last block with two records shows. Sizes must match the records exactly: 0
    // is less than the head of 6 bytes, 100 runs past the end of the stream, and a single byte
    // left over is refused. 257 levels are more than a byte can number. A range must rise, so
    // equal, reversed and NaN limits fail.
    const std::pair<std::string, const char*> blocks[]{
        {quantBlock(1, uniform), "no failure"},
        {quantBlock(2, record(4, 0, 1, 0, 8) + f32(0) + f32(3) + uniform), "no failure"},
        {counted("Quant") + u32(0), kFormatError},
        {counted("Quant") + u32(100) + u16(1) + uniform, kFormatError},
        {quantBlock(1, uniform + "x"), kFormatError},
        {quantBlock(2, uniform), kFormatError},
        {quantBlock(1, record(1, 0, 1, 3, 4)), kFormatError},
        {quantBlock(1, record(1, 0, 1, 2, 257)), kFormatError},
        {quantBlock(1, record(5, 0, 1, 2, 256) + std::string(1024, 0)), kFormatError},
        {quantBlock(1, record(1, 1, 1, 2, 4)), kFormatError},
        {quantBlock(1, record(2, 1, 0, 2, 4)), kFormatError},
        {quantBlock(1, record(3, std::nanf(""), 1, 2, 4)), kFormatError},
        {quantBlock(1, record(1, 0, 1, 2, 0)), kFormatError},
        {quantBlock(1, record(5, 0, 1, 2, 0)), kFormatError},
        {quantBlock(1, record(4, 0, 1, 2, 4) + f32(-1) + f32(1)), kFormatError},
        {quantBlock(1, record(4, 0, 1, 2, 4) + f32(4) + f32(4)), kFormatError},
        {quantBlock(2, uniform + record(4, 0, 1, 0, 4) + f32(4) + f32(4)), kFormatError},
        {quantBlock(1, record(6, 0, 1, 2, 4)), "CFeatureObject: unknown type of quantizer found"},
    };
    for (const auto& [block, message] : blocks) {
        for (const auto& [matrix, read] : readers) {
            EXPECT_EQ(read(block), message) << matrix << ", " << testing::PrintToString(block);
        }
    }

    // Without columns, only the count of columns goes unchecked.
    const auto noColumns = readerOf<float>("\3" + binaryMatrix("flt", 0, 0, ""));
    EXPECT_EQ(noColumns(quantBlock(1, record(1, 0, 1, 3, 4))), "no failure");
    EXPECT_EQ(noColumns(quantBlock(1, record(1, 1, 1, 2, 4))), kFormatError);
}

// 65,535 records of polynomials that have no columns to be used on. The object keeps the block, to
// write it back, and next to nothing more.
TEST(FeatureStream, QuantisersWithoutColumnsCostNoMoreThanTheirBytes) {
    std::string records = record(1, 0, 4, 2, 4);
    // With the record before the loop this makes 65,535, the most that the 16-bit count can
    // express.
    for (int i = 1; i < 0xffff; ++i) {
        records += record(4, 0, 1, 0, 256) + f32(0) + f32(3);
    }
    const std::string stream = header() + quantBlock(0xffff, records) + levelMatrix("\1\2");
    // Copied before the watch starts, so the input itself doesn't count towards the peak.
    const std::vector<std::uint8_t> stored = exactCopy(stream);
    CFeatureObject<float> feature;
    {
        const Allocations watch;
        EXPECT_EQ(feature.readFromStream(stored), stored.size());
        EXPECT_LT(watch.peakBytes, 2 * stored.size());
    }
    // The first record has four levels over 0 to 4, so levels 1 and 2 are read as 1.5 and 2.5.
    EXPECT_THAT(valuesOf(feature.matrix()), ElementsAre(1.5, 2.5));
    EXPECT_EQ(streamOf(feature), stream);
}

// About a megabyte of polynomial records, each over a column of its own and each with other
// slopes, so that no two curves are alike. A record and its level are 23 bytes of the stream. Read,
// they become a quantiser and its place in the module, some 100 bytes, the record kept to be
// written back, and a float: about 5 times the stream in all, and 8 leaves room for the growth of
// vectors. A table of 257 floats for each quantiser would take 50 times the stream.
TEST(FeatureStream, PolynomialQuantisersHoldNoMoreThanAFewTimesTheirBytes) {
    constexpr int kRecords = 45'000;
    std::string records;
    std::string levels;
    for (int i = 0; i < kRecords; ++i) {
        // The first slope grows from 0 to just under 3 and stays within what the reader accepts
        // beside a second slope of 1.
        records += record(4, 0, 1, 1, 256) + f32(3.0F * i / kRecords) + f32(1);
        // The cast keeps the low eight bits, and with 256 levels any byte is a valid level.
        levels += static_cast<char>(i);
    }
    const std::string stream = header() + quantBlock(kRecords, records) + levelMatrix(levels);
    const std::vector<std::uint8_t> stored = exactCopy(stream);
    CFeatureObject<float> feature;
    {
        const Allocations watch;
        EXPECT_EQ(feature.readFromStream(stored), stored.size());
        // The object outlives the watch, so the live bytes are what it goes on holding after the
        // read. The peak adds what was needed in passing.
        EXPECT_LT(watch.liveBytes, 8 * stored.size());
        EXPECT_LT(watch.peakBytes, 8 * stored.size());
    }
    EXPECT_EQ(feature.matrix().cols(), static_cast<std::uint32_t>(kRecords));
}

// Runs the same read with allocations made to fail and accepts two outcomes: the complete result,
// or std::bad_alloc. The block has two kinds of quantiser, so that failures also fall where the
// decoding is set up. Any other exception would escape and fail the test.
TEST(FeatureStream, AReadWithoutMemoryFailsWholeAndLeaksNothing) {
    const std::string block =
        quantBlock(2, record(4, 0, 4, 2, 16) + f32(0) + f32(3) + record(1, 0, 8, 1, 5, true));
    const std::vector<std::uint8_t> stored =
        exactCopy(header() + block + "\3" + binaryMatrix("uchr", 2, 3, bytes({0, 9, 1, 15, 2, 4})));
    // Read without a watch, as the result that a run which completes has to match.
    CFeatureObject<float> undisturbed;
    EXPECT_EQ(undisturbed.readFromStream(stored), stored.size());
    const auto failures = failEachAllocation([&](const Allocations& watch) {
        {
            // The object must be gone before the live bytes are compared with 0, hence the inner
            // block.
            CFeatureObject<float> feature;
            try {
                EXPECT_EQ(feature.readFromStream(stored), stored.size());
                EXPECT_EQ(valuesOf(feature.matrix()), valuesOf(undisturbed.matrix()));
            } catch (const std::bad_alloc&) {
                // The exception must come from a failure that was set, not from the reader's own
                // decisions.
                EXPECT_TRUE(watch.hasFailed());
            }
        }
        EXPECT_EQ(watch.liveBytes, 0) << "after failing allocation " << watch.failing;
    });
    // Had no allocation failed, the checks above would have shown nothing.
    EXPECT_GT(failures, 0);
}

TEST(FeatureStream, RefusesToWriteWhatCouldNotBeRead) {
    CFeatureObject<int> feature(std::string(255, 'n'), 1);
    for (int i = 0; i < 255; ++i) {
        feature.setIntParam(std::to_string(i), i);
    }
    // 255 is the most that a one-byte count holds, and it is used here for the name's length and
    // the number of integers together.
    EXPECT_EQ(readFeatureStream(streamOf(feature)).intParams.size(), 255U);
    // One byte short of what is needed, so the writer has to notice the end of the buffer instead
    // of running past it.
    std::vector<std::uint8_t> buffer(feature.getStreamSize() - 1);
    EXPECT_EQ(failureOf([&] { feature.writeToStream(buffer); }),
              "CFeatureObject: stream buffer overflow");

    CFeatureObject<int> longName(std::string(256, 'n'), 1);
    CFeatureObject<int> longKey;
    longKey.setStringParam(std::string(256, 'k'), "");
    // The same object that was written above gets its 256th integer, so the count alone makes it
    // unfit.
    feature.setIntParam("one too many", 0);
    // Ample room for all three, so the refusals below come from the content and not from the
    // buffer.
    buffer.resize(10'000);
    for (auto* unfit : {&longName, &longKey, &feature}) {
        EXPECT_THROW(unfit->writeToStream(buffer), FeatureObjException);
    }
}

}  // namespace
}  // namespace test
