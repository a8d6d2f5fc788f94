/*
 * Checks quantization at two levels: the rules that turn one float into a stored number, and the
 * quantizer that stands between a module and a container. On the announcement the quantizer
 * divides the module's frame into channels and prepares a container feature for each; after that
 * it converts and stores every delivery. The fixture uses the copying rule, so that stored values
 * can be compared directly with the delivered ones.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_quantizer_rules.h"

#include <gmock/gmock.h>

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_avfc_adapter.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data_manager.h"
#include "support/auid_reader.h"

namespace axtr {
namespace {

using testing::ElementsAre;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Value is deduced from the rule, so the expected maximum fits its type. Every rule listed below
// must also turn NaN into 0 and infinity into that maximum.
template <typename Value>
void expectRule(Value (*rule)(float), const std::vector<std::pair<float, int>>& cases) {
    for (const auto& [x, stored] : cases) {
        EXPECT_EQ(rule(x), stored) << x;
    }
    EXPECT_EQ(rule(kNan), 0);
    EXPECT_EQ(rule(kInfinity), std::numeric_limits<Value>::max());
}

TEST(QuantizerRules, TruncateAndClamp) {
    // 0.5 * 65535 = 32767.5 shows the truncation: rounding would give 32768.
    expectRule(rules::linear16, {{1, 65535}, {0.5F, 32767}, {-0.1F, 0}, {2, 65535}});
    expectRule(rules::log16, {{1, 65529}, {1e-9F, 0}, {0, 0}, {-1, 0}});
    expectRule(rules::log8, {{1, 255}, {2e-5F, 137}, {0, 0}});
    // The factor is 256, so 1 would give 256 and is clamped to 255, while 0.0039 * 256 = 0.998 is
    // cut to 0.
    expectRule(rules::linear8, {{0.5F, 128}, {1, 255}, {0.0039F, 0}});
    // The range is symmetric, ending at -32767, and -16383.5 is cut towards zero.
    expectRule(rules::signed16, {{-1, -32767}, {-2, -32767}, {0.5F, 16383}, {-0.5F, -16383}});
    // Zero lies in the middle of the range. For 8 the root is 2, and (2 / 12 + 0.5) * 65535 =
    // 43690.
    expectRule(rules::cuberoot16, {{0, 32767}, {8, 43690}, {-1, 27306}, {-1000, 0}});
}

TEST(QuantizerRules, MixedFramesHaveARuleForEachPlace) {
    std::array<std::uint16_t, 7> stored{};
    stored.fill(7);  // the last value belongs to no whole frame

    // The last three places of the frame of six keep whole numbers, so 440.9 becomes 440 and 70000
    // is clamped. The first three follow another rule, under which 1 becomes 49152.
    const std::array<float, 7> peaks{1000, 1, 0, 70000, 440.9F, kNan, 1};
    CAutoCorrPeaksQuantizer(nullptr, 3).quantize(peaks.data(), sizeof peaks, stored.data());
    EXPECT_THAT(stored, ElementsAre(65535, 49152, 0, 65535, 440, 0, 7));

    // Frames of three: two values by the log rule, then one scaled so that 3.14159 fills the
    // range, which makes 1 into 65535 / 3.14159 = 20860.
    const std::array<float, 7> midSide{1, 0, 3.14159F, 0, 1, 1, 1};
    CMidSideQuantizer(nullptr).quantize(midSide.data(), sizeof midSide, stored.data());
    EXPECT_THAT(stored, ElementsAre(65529, 0, 65535, 0, 65529, 20860, 7));
}

// A module with two channels of two values.
class Quantizer : public testing::Test {
protected:
    Quantizer() {
        settings.setString("feature_channel_order", ",left,,right,");
        settings.setInt("feature_channel_width", 2);
        settings.setInt("num_feature_channels", 2);
    }

    void announce() { quantizer.moduleReady("probe", 1, 3, settings.getMetaData(), &spec); }

    bool deliver(const void* frames, std::size_t bytes) {
        return quantizer.featureData("probe", 1, 3, settings.getMetaData(), &spec, frames, bytes);
    }

    // Matches the whole text, so a changed message breaks these tests.
    static auto throws(const char* message) {
        return testing::ThrowsMessage<vovezove::SG_BaseException>(testing::StrEq(message));
    }

    vovezove::CMetaDataManager settings;
    // Two channels of two floats make 16 bytes, which must agree with the settings above.
    vovezove::FeatureSpec spec{.framePeriod = 0.5F, .bytesPerFrame = 4 * sizeof(float)};
    // Declared before the quantizer, which keeps a pointer to it and so has to be destroyed first.
    CAvfcContainerAdapter container;
    CBasicQuantizer<rules::copy> quantizer{&container};
    const std::array<float, 8> twoFrames{1, 2, 3, 4, 5, 6, 7, 8};
};

TEST_F(Quantizer, StoresEachChannelAsAFeature) {
    announce();
    EXPECT_TRUE(deliver(twoFrames.data(), sizeof twoFrames));
    EXPECT_TRUE(deliver(twoFrames.data(), spec.bytesPerFrame));
    EXPECT_TRUE(deliver(nullptr, 0));
    EXPECT_FALSE(deliver(nullptr, 4));
    // 17 bytes are not a whole number of 16-byte frames. Refused deliveries return false and, as
    // the values below show, store nothing.
    EXPECT_FALSE(deliver(twoFrames.data(), 17));
    ASSERT_EQ(container.finalize(), EAXtrResult::success);

    const test::Auid signature = test::readAuid(
        std::string_view(static_cast<const char*>(container.getData()), container.getDataSize()));
    EXPECT_THAT(signature.feature("probe_left").values, ElementsAre(1, 2, 5, 6, 1, 2));
    EXPECT_THAT(signature.feature("probe_right").values, ElementsAre(3, 4, 7, 8, 3, 4));
}

TEST_F(Quantizer, ThrowsAtCallsOutOfOrder) {
    const auto announcing = [&] { announce(); };
    announce();
    EXPECT_THAT(announcing, throws("Cannot call module ready of already initalized quantizer"));
    // Only the quantizer forgets; the container still holds the features, so preparing them again
    // fails.
    quantizer.reset();
    EXPECT_THAT(announcing, throws("Failed to prepare container"));

    container.reset();
    announce();
    // With its features gone the container refuses the data, and the quantizer throws instead of
    // returning false.
    container.reset();
    EXPECT_THAT([&] { deliver(twoFrames.data(), sizeof twoFrames); }, throws("Error storing data"));
}

TEST_F(Quantizer, ThrowsAtAnAnnouncementThatDoesNotAddUp) {
    const auto announcing = [&] { announce(); };
    // 20 bytes are announced, but the settings add up to 16.
    spec.bytesPerFrame = 5 * sizeof(float);
    EXPECT_THAT(announcing,
                throws("Expected feature width does not match calculated feature width"));
    // Three channels, but only two names. The width is still wrong too, so the message shows that
    // the division is checked first.
    settings.setInt("num_feature_channels", 3);
    EXPECT_THAT(announcing, throws("Failed to divide feature channels"));

    std::vector<FeatureChannel> channels;
    EXPECT_EQ(divideFeatureChannels("probe", 1, 0, spec, {}, channels),
              EAXtrResult::missingChannelDescription);
}

}  // namespace
}  // namespace axtr
