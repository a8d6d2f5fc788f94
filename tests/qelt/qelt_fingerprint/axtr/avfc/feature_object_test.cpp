/*
 * Checks a feature object, a named matrix of rows with a duration per row and two maps of
 * parameters, one of strings and one of integers. The fixture gives each test five rows of one
 * column at 30.5 ms per row. Excerpts are new objects, while truncating and appending change the
 * object itself. The rest covers how parameters are looked up, turned into text and printed.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/feature_object.h"

#include <gmock/gmock.h>

#include <locale>
#include <sstream>

#include "helpers.h"

namespace test {
namespace {

using testing::ElementsAre;

// Five rows, each holding its own number.
struct FeatureObject : testing::Test {
    FeatureObject() {
        appendValues(feature.matrix(), 1, {0, 1, 2, 3, 4});
        feature.setMsPerRow(30.5F);
    }

    std::vector<int> excerpt(std::uint32_t skipMs, std::uint32_t durationMs) const {
        const auto copy = feature.createExcerpt(skipMs, durationMs);
        EXPECT_EQ(copy->getName(), "rows");
        EXPECT_EQ(copy->getMsPerRow(), feature.getMsPerRow());
        // The cast to a reference throws if the copy has another element type, so the type is
        // checked as well.
        return valuesOf(dynamic_cast<CFeatureObject<int>&>(*copy).matrix());
    }

    CFeatureObject<int> feature{"rows", 7};
};

TEST_F(FeatureObject, AnExcerptTakesTheNearestRowsAndAtLeastOne) {
    EXPECT_THAT(excerpt(0, 0), ElementsAre(0, 1, 2, 3, 4));
    // The pace counts as 30 whole milliseconds here, not 30.5. 45 / 30 = 1.5 rounds up to row 2,
    // whereas 44 / 30 = 1.47 gives row 1. By the same rule a skip of 135 comes to 4.5, row 5,
    // which is past the end. A duration of 0 means all rows to the end.
    EXPECT_THAT(excerpt(45, 0), ElementsAre(2, 3, 4));
    EXPECT_THAT(excerpt(44, 60), ElementsAre(1, 2));
    EXPECT_THAT(excerpt(30, 1), ElementsAre(1));
    // The longest duration must be cut to the rows left, and rounding it must not wrap to a small
    // number.
    EXPECT_THAT(excerpt(90, 0xffffffff), ElementsAre(3, 4));
    EXPECT_EQ(failureOf([&] { excerpt(135, 0); }),
              "CFeatureObject: not enough data to create excerpt (skip)");
    // A pace below one millisecond counts as 1, so this skips one row and takes two.
    feature.setMsPerRow(0.25F);
    EXPECT_THAT(excerpt(1, 2), ElementsAre(1, 2));
    // An object without rows gives an empty excerpt for a skip of any length instead of failing.
    feature.releaseMatrix();
    EXPECT_THAT(excerpt(1000, 10), ElementsAre());
}

TEST_F(FeatureObject, TruncatingRemovesWholeRowsFromTheStart) {
    EXPECT_EQ(feature.getDurationMs(), 152U);
    EXPECT_EQ(feature.truncate(30), 0U);
    // 100 / 30.5 is 3.28, so three rows go. They last 91.5 ms, which is returned as 92. The 30 ms
    // before that were less than one row and removed nothing.
    EXPECT_EQ(feature.truncate(100), 92U);
    // Two rows are left, fewer than the three asked for. The refusal leaves them in place, as the
    // last line of the test shows.
    EXPECT_EQ(failureOf([&] { feature.truncate(100); }), "excerpt is too long");
    feature.setMsPerRow(0);
    EXPECT_EQ(feature.truncate(100), 0U);
    EXPECT_THAT(valuesOf(feature.matrix()), ElementsAre(3, 4));
}

TEST_F(FeatureObject, AppendsOnlyItsOwnTypeAndPace) {
    // The object is its own source here, so its rows must stay readable while the matrix grows.
    EXPECT_EQ(feature.append(feature), 10U);
    EXPECT_EQ(feature.reserveRows(3), 13U);
    EXPECT_THAT(valuesOf(feature.matrix()), ElementsAre(0, 1, 2, 3, 4, 0, 1, 2, 3, 4));

    CFeatureObject<std::uint32_t> otherType;
    otherType.setMsPerRow(feature.getMsPerRow());
    CFeatureObject<int> otherPace(feature, true);
    // A difference of 0.0001 is enough to refuse: paces have to be practically equal, not just
    // close.
    otherPace.setMsPerRow(30.5001F);
    const std::string refusal = "CFeatureObject: different settings, cannot append feature object";
    EXPECT_EQ(failureOf([&] { feature.append(otherType); }), refusal);
    EXPECT_EQ(failureOf([&] { feature.append(otherPace); }), refusal);
}

TEST_F(FeatureObject, IntegersAreFoundAmongTheStringsButNotTheOtherWayRound) {
    feature.setIntParam("n", 5);
    feature.setStringParam("n", " +12.5kHz");
    int integer = -1;
    float real = -1;
    // Parsing skips leading blanks, takes the sign and stops at the first character that is not
    // part of the number.
    EXPECT_TRUE(feature.getFloatParam(&real, "n", false) && real == 12.5F);
    // With true as the last argument the entry found is removed. The integer 5 goes first, which
    // uncovers the string of the same name, read as 12. Once that is gone too, the call returns
    // false and leaves the variable as it was.
    EXPECT_TRUE(feature.getIntParam(&integer, "n", true) && integer == 5);
    EXPECT_TRUE(feature.getIntParam(&integer, "n", true) && integer == 12);
    EXPECT_TRUE(!feature.getIntParam(&integer, "n", false) && integer == 12);
    feature.setIntParam("n", 5);
    EXPECT_FALSE(feature.getFloatParam(&real, "n", false));
}

TEST_F(FeatureObject, FloatsAreStoredWithSixDigits) {
    // Six significant digits are kept and trailing zeros dropped, so 11.609977 becomes 11.61 and
    // 1234567 can't be recovered exactly.
    for (const auto& [value, expected] : {std::pair{0.25F, "0.25"},
                                          {11.609977F, "11.61"},
                                          {100000.0F, "100000"},
                                          {1234567.0F, "1.23457e+06"},
                                          {-1e-5F, "-1e-05"}}) {
        feature.setFloatParam("x", value);
        std::string text;
        EXPECT_TRUE(feature.getStringParam(&text, "x", false));
        EXPECT_EQ(text, expected);
    }
}

TEST_F(FeatureObject, PrintsItsParametersAlikeInEveryLocale) {
    struct Continental : std::numpunct<char> {
        Continental() : numpunct(1) {}  // The locale is not to delete it.
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // Groups of three digits would turn -44100 into -44.100 if the stream's locale were used.
        std::string do_grouping() const override { return "\3"; }
    } punctuation;
    // Declared after the punctuation, the stream is destroyed before it, so its locale doesn't
    // outlive the facet it refers to.
    std::ostringstream out;
    out.imbue(std::locale(out.getloc(), &punctuation));
    feature.setIntParam("offset", -44100);
    feature.print(out);
    EXPECT_EQ(out.str(),
              "Parameter map <string>:\n\tmsPerRow\t = 30.5\n"
              "Parameter map <int>:\n\toffset\t = -44100\n");
}

}  // namespace
}  // namespace test
