/*
 * Checks how the quantizers turn floats into byte levels and levels back into representative
 * values. levelsOf and valueOf wrap the two directions, so most tests compare a handful of levels
 * or values with ones worked out by hand. The polynomial quantizer is also held to exact bits
 * through a digest. The last tests cover inputs at or beyond the limits and the settings that the
 * factories refuse.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/quantizers.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include "helpers.h"
#include "support/digest.h"

namespace test {
namespace {

using testing::ElementsAre;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The output comes first in quantize, and it is sized here to one level for each value.
std::vector<std::uint8_t> levelsOf(const CQuant& quantizer, const std::vector<float>& values) {
    std::vector<std::uint8_t> levels(values.size());
    quantizer.quantize(levels, values);
    return levels;
}

float valueOf(const CQuant& quantizer, std::uint8_t level) {
    float value = 0;
    quantizer.dequantize({&value, 1}, {&level, 1});
    return value;
}

// The unit range has 256 steps, so 0.4999 * 256 = 127.97 gives level 127 and 1 is held at 255.
// With the flag set, level 0 stands for exactly 0 and level 100 for 100.5/255. The default log
// range runs over eight decades, 32 levels to each, so 1e-5 lies four decades up at 4 * 32 = 128.
TEST(Quantizers, UniformAndLogStepsFallWhereTheyShould) {
    EXPECT_THAT(levelsOf(*makeUnitQuantizer(false), {-1, 0, 0.4999F, 0.5F, 1, 2}),
                ElementsAre(0, 0, 127, 128, 255, 255));
    EXPECT_EQ(valueOf(*makeUnitQuantizer(false), 0), 0.5F / 256);
    EXPECT_EQ(valueOf(*makeUnitQuantizer(true), 0), 0);
    EXPECT_FLOAT_EQ(valueOf(*makeUnitQuantizer(true), 100), 100.5F / 255);
    EXPECT_THAT(levelsOf(*makeDefaultLogQuantizer(false), {-1, 1e-9F, 1e-5F, 0.1F, 7}),
                ElementsAre(0, 0, 128, 255, 255));
    // The middle of level 128 is half of 1/32 of a decade above 1e-5, hence the 1/64.
    EXPECT_FLOAT_EQ(valueOf(*makeDefaultLogQuantizer(false), 128), std::pow(10.0, -5 + 1.0 / 64));
    EXPECT_EQ(valueOf(*makeDefaultLogQuantizer(true), 0), 1e-9F);
}

TEST(Quantizers, CurvesFollowTheirFormulas) {
    const auto sine = makeSinQuantizer(2, 6, 16, false);
    // Slopes of 0 at the start and 3 at the end make the cubic exactly x^3, whose inverse is the
    // cube root.
    const auto cube = makePolynomialQuantizer(2, 6, 16, false, 0, 3);
    for (std::uint8_t level = 0; level < 16; ++level) {
        const double sineCentre =
            2 + 8 / std::numbers::pi * std::asin(std::sqrt((level + 0.5) / 16));
        // This is the midpoint between the level's two bounds: for level 0, 2 + 2 * (0 + 0.397) =
        // 2.794. The tolerance is wider than for the sine because this curve is read from a
        // sampled table.
        const double cubeCentre = 2 + 2 * (std::cbrt(level / 16.0) + std::cbrt((level + 1) / 16.0));
        EXPECT_NEAR(valueOf(*sine, level), sineCentre, 1e-5);
        EXPECT_NEAR(valueOf(*cube, level), cubeCentre, 0.004);
        EXPECT_THAT(levelsOf(*sine, {static_cast<float>(sineCentre)}), ElementsAre(level));
        EXPECT_THAT(levelsOf(*cube, {static_cast<float>(cubeCentre)}), ElementsAre(level));
    }
}

TEST(Quantizers, ThePolynomialsTopLevelsLieAtTheEndOfTheRange) {
    EXPECT_EQ(valueOf(*makePolynomialQuantizer(2, 6, 16, true, 1, 1), 15), 6);
    // With a slope of 4 at the end, a top level covers only about 1/1024 of the range, so the last
    // two levels must both still find a place near 1.
    const auto steep = makePolynomialQuantizer(0, 1, 256, false, 1, 4);
    EXPECT_GT(valueOf(*steep, 254), 0.99F);
    EXPECT_GT(valueOf(*steep, 255), 0.99F);
}

// The bits of every level's value. Each curve's table is sampled in single precision, so the last
// bit of a value depends on the order of every operation that fills it.
TEST(Quantizers, ThePolynomialsLevelsKeepTheirValuesToTheBit) {
    struct Case {
        float min, max;
        int levels;
        bool zeroFlag;
        float risingAt0, risingAt1;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {2, 6, 16, false, 0, 3, 0x1cccdc569ac7ba38},
        {0, 1, 256, false, 1, 4, 0x4ed90b519b47f21f},
        {-1, 1, 256, true, 3, 0, 0x943d77e91e3af5ee},
        {-5, 5, 200, false, 0, 0, 0x0a3367042d4eed5e},
        {0, 1e-3F, 7, true, 0.5F, 2, 0x7d32cfbc7c4c9753},
        {10, 11, 1, false, 2, 2, 0xcec2261d6de500c9},
    };
    for (const Case& c : cases) {
        const auto quantizer =
            makePolynomialQuantizer(c.min, c.max, c.levels, c.zeroFlag, c.risingAt0, c.risingAt1);
        std::vector<std::uint8_t> levels(c.levels);
        // Levels run from 0 to levels - 1, so even 256 of them fit in a byte.
        std::iota(levels.begin(), levels.end(), 0);
        std::vector<float> values(c.levels);
        quantizer->dequantize(values, levels);
        std::string bits;
        for (const float value : values) {
            // f32 writes the high byte first, which keeps the digest independent of the machine's
            // byte order.
            bits += f32(value);
        }
        const std::uint64_t digest = digestOf(exactCopy(bits));
        EXPECT_EQ(digest, c.digest) << c.levels << " levels, slopes " << c.risingAt0 << " and "
                                    << c.risingAt1 << ": " << std::showbase << std::hex << digest;
    }
}

// A level is the number of thresholds at or below the value, so 1 gives 1, 3.5 gives 3 and NaN
// gives 0. Back again, level 3 gives the maximum 4, not its threshold 3, and so does a level
// beyond the table.
TEST(Quantizers, AnIndividualTableHasALevelAboveItsLastThreshold) {
    const auto table = makeIndividualQuantizer(std::vector<float>{1, 2, 3}, 0, 4);
    EXPECT_THAT(levelsOf(*table, {0.5F, 1, 1.5F, 2, 3.5F, 4.5F, kNan}),
                ElementsAre(0, 1, 1, 2, 3, 3, 0));
    for (const auto& [level, value] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 4}, {10, 4}}) {
        EXPECT_EQ(valueOf(*table, level), value);
    }
}

// Near 1000 floats lie about 6e-5 apart, so a value just under 1e-6, less the minimum of -1000,
// rounds to the full width. That would yield level 256, which is 0 in a byte, unless it is held at
// 255.
TEST(Quantizers, NeverWrap) {
    const std::unique_ptr<CQuant> quantizers[] = {
        makeUniformQuantizer(-1000, 1e-6F, 256, false), makeLogQuantizer(-30, -6, 256, false),
        makeSinQuantizer(-1000, 1e-6F, 256, false),
        makePolynomialQuantizer(-1000, 1e-6F, 256, false, 3, 0)};
    for (const auto& quantizer : quantizers) {
        EXPECT_THAT(
            levelsOf(*quantizer, {std::nextafter(1e-6F, 0.0F), kInfinity, -kInfinity, kNan}),
            ElementsAre(255, 255, 0, 0));
    }
}

TEST(Quantizers, RefuseBadSettingsAndLevels) {
    // Both the range and the level count are bad here, and the range is reported.
    EXPECT_EQ(failureOf([] { makeUniformQuantizer(1, 1, 0, false); }), "-1");
    EXPECT_EQ(failureOf([] { makeLogQuantizer(kNan, 1, 4, false); }), "-1");
    EXPECT_EQ(failureOf([] { makeSinQuantizer(0, 1, 0, false); }), "-2");
    // 256 thresholds would need 257 levels, one more than a byte can tell apart.
    EXPECT_EQ(failureOf([] { makeIndividualQuantizer(std::vector<float>(256), 0, 1); }), "-2");
    EXPECT_EQ(failureOf([] { valueOf(*makeUniformQuantizer(0, 1, 5, false), 5); }), "-3");
    EXPECT_EQ(failureOf([] { makePolynomialQuantizer(0, 1, 4, false, 1, -1); }),
              "rising must be greater or equal zero");
    // Slopes of 4 at both ends give 6x^3 - 9x^2 + 4x, whose slope at 0.5 is 4.5 - 9 + 4 = -0.5.
    EXPECT_EQ(failureOf([] { makePolynomialQuantizer(0, 1, 4, false, 4, 4); }),
              "polynomial doesn't rise in all points between 0 and 1");
}

}  // namespace
}  // namespace test
