/*
 * Pins down what each feature id from 0 to 53 produces, with kFeatures as the single table of
 * expectations. The first test synthesises recordings, extracts every id from stereo and from 5.1,
 * checks the shape of the signature and compares a digest of its bytes. The second test skips the
 * audio and asks the factory for a quantizer, which it feeds a constant frame. The table has to
 * list the ids in rising order without gaps, because the first test counts along with it.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_factory.h"

#include <gmock/gmock.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "extractor.h"
#include "support/auid_reader.h"
#include "support/digest.h"

namespace axtr {
namespace {

using namespace test;
using Names = std::vector<std::string>;

// The feature channels that a module makes of each input.
struct Channels {
    Names ofStereo;
    Names ofSurround;
};

// A single channel whatever the input, as with mono and stereo below; the other sets grow with
// 5.1.
const Channels kCenter{{"center"}, {"center"}};
const Channels kMono{{"mono"}, {"mono"}};
const Channels kStereo{{"stereo"}, {"stereo"}};
const Channels kFront{{"front_left", "front_right"}, {"front_left", "front_right", "center"}};
const Channels kAll{
    {"front_left", "front_right"},
    {"front_left", "front_right", "center", "sub_woofer", "rear_left", "rear_right"}};
// Each name joins two channels with a hyphen. Stereo has one pair, 5.1 has six, and the sub woofer
// is in none of them.
const Channels kPairs{{"front_left-front_right"},
                      {"front_left-front_right", "front_left-center", "front_right-center",
                       "front_left-rear_left", "front_right-rear_right", "rear_left-rear_right"}};

// A quantizer is known by its type and by what it makes of kProbe.
constexpr float kProbe = 0.0625F;
// The type is the tag found in the signature. ofProbe is the first stored value only, which
// matters for quantizers that treat the places of a frame differently.
struct Storage {
    std::string type;
    double ofProbe;
};

// 0.0625 * 256 = 16.
const Storage kLinear8{"uchr", 16};
const Storage kLog8{"uchr", 249};
// 0.0625 * 65535 = 4095.9, cut to 4095.
const Storage kLinear16{"usht", 4095};
const Storage kLog16{"usht", 56761};
const Storage kPeaks{"usht", 42575};
// The cube root of 0.0625 is 0.3969; divided by 12 and raised by 0.5 it is 0.53307, and 65535
// times that is cut to 34934.
const Storage kCuberoot16{"usht", 34934};
// 0.0625 * 32767 = 2047.9, cut to 2047.
const Storage kSigned16{"shrt", 2047};
// 0.0625 is a power of two, so float and double hold it exactly and an equality check is sound.
const Storage kCopy{"flt", 0.0625};

// One row stands for all ids from firstId to lastId, both included; they must agree in every
// column, the digest too.
struct Feature {
    int firstId;
    int lastId;
    std::string module;
    Channels channels;
    std::uint32_t width;
    double periodMs;
    Storage storage;
    std::uint64_t digest;  // of the signatures of stereo and then 5.1, the same for each of its ids
};

// The digest can tell apart what the other columns cannot: ids 37 and 53 differ in nothing else.
// Ids 46 and 51, on the other hand, share even the digest, so their signatures are expected to be
// the same.
const std::vector<Feature> kFeatures{
    {0, 2, "chromagram", kCenter, 12, 120, kLinear16, 0x18e40504ba1dcb0f},
    {3, 3, "chromagram", kCenter, 12, 240, kLinear16, 0xe0c9e977ccdc215b},
    {4, 5, "spectra_flatness", kAll, 12, 15, kLinear16, 0x4aba40a8e0e067cd},
    {6, 6, "spectra_flatness", kAll, 12, 30, kLinear16, 0x4e0a4f711472aac1},
    {7, 7, "spectra_flatness", kAll, 12, 60, kLinear16, 0xc1373f9df758769a},
    {8, 9, "spectra_flatness", kFront, 12, 15, kLinear16, 0x7099706abfc44da5},
    {10, 10, "spectra_flatness", kFront, 12, 30, kLinear16, 0xd69f85bb4f013965},
    {11, 11, "spectra_flatness", kFront, 12, 60, kLinear16, 0xd7ada07b6862f619},
    {12, 15, "tempo_histogram", kMono, 385, 4080, kLinear16, 0x4a5b64c9f3375b13},
    {16, 19, "mid_side_ratio", kStereo, 3, 15, kLog16, 0xdecd118de1c3b94},
    {20, 21, "mel_envelope", kAll, 40, 15, kLog16, 0x98253420c6e2e761},
    {22, 22, "mel_envelope", kAll, 40, 30, kLog16, 0x66c47d012a24ec0},
    {23, 23, "mel_envelope", kAll, 20, 60, kLog16, 0xd353136d24b297a6},
    {24, 25, "mel_envelope", kFront, 40, 15, kLog16, 0xef701bde27e5fd4c},
    {26, 26, "mel_envelope", kFront, 40, 30, kLog16, 0x4fe30d1f7ca5c37a},
    {27, 27, "mel_envelope", kFront, 20, 60, kLog16, 0x5d1f04a4f16980e0},
    {28, 29, "zero_crossing_rate", kFront, 1, 15, kLinear16, 0x831a9654f19514a7},
    {30, 30, "zero_crossing_rate", kFront, 1, 30, kLinear16, 0x1bfff3cbac305270},
    {31, 31, "zero_crossing_rate", kFront, 1, 60, kLinear16, 0xcbf7c424d6fe153},
    {32, 33, "autocorr_peaks", kFront, 6, 15, kPeaks, 0x6626053bb99a31b5},
    {34, 34, "autocorr_peaks", kFront, 6, 30, kPeaks, 0x37bb63c3f7e89a1c},
    {35, 35, "autocorr_peaks", kFront, 6, 60, kPeaks, 0x8a7b618263d33a86},
    {36, 36, "bark_icc", kPairs, 24, 30, kLinear16, 0x9baf3c5882e3fb1d},
    {37, 37, "bark_icc", kPairs, 24, 60, kLinear16, 0x9bce8f647d1f7ae7},
    {38, 38, "bark_icc", kPairs, 24, 120, kLinear16, 0xa676874373785bed},
    {39, 39, "bark_icc", kPairs, 24, 240, kLinear16, 0x2cc6e79aa374fdea},
    {40, 43, "reverb_traits", kCenter, 24, 30, kLog16, 0x45454aaff1d9f378},
    {44, 44, "spectra_envelope", kCenter, 14, 30, kLog8, 0xf4be94ccf228ef96},
    {45, 45, "spectra_flatness", kCenter, 12, 30, kLinear8, 0x5d63b1aab9663dcc},
    {46, 46, "tempo_histogram", kMono, 354, 4005.44, kLinear8, 0x27b891f5f7f234e0},
    {47, 47, "chromagram", kCenter, 12, 185.776, kSigned16, 0x516a55f9053b4284},
    {48, 48, "spectra_envelope", kCenter, 14, 10, kLog8, 0x304dcef8fa905412},
    {49, 49, "spectra_flatness", kCenter, 12, 10, kLinear8, 0xea7edcf6156d1ee9},
    {50, 50, "chromagram", kCenter, 12, 185.776, kCopy, 0x933b8ca23e087724},
    {51, 51, "tempo_histogram", kMono, 354, 4005.44, kLinear8, 0x27b891f5f7f234e0},
    {52, 52, "mfcc", kCenter, 14, 30, kCuberoot16, 0x7a5288a6986d7f76},
    {53, 53, "bark_icc", kPairs, 24, 60, kLinear16, 0xa1bd851f04ff9bf9},
};

// The tune in every channel, each with a noise of its own.
Bytes recording(Seconds length, bool surround) {
    const Signal tune = plucks(length, kCdRate, 1, 1);
    const auto channel = [&](std::uint32_t seed) {
        // A separate seed keeps the channels from being identical, which would leave features that
        // compare channels with nothing to measure. Fixed seeds also make the recording
        // repeatable, and the digests depend on that.
        return mixed({tune, noise(length, kCdRate, 0.02, seed)});
    };
    return pcm16(surround ? interleaved({channel(1), channel(2), channel(3), channel(4), channel(5),
                                         channel(6)})
                          : interleaved({channel(1), channel(2)}));
}

void expectShape(const Auid& signature, const Feature& expected, bool surround, double rows,
                 double rowTolerance) {
    const Names& channels = surround ? expected.channels.ofSurround : expected.channels.ofStereo;
    // The loop below looks only for expected names, so this count is what catches a surplus
    // feature.
    EXPECT_EQ(signature.features.size(), channels.size());
    for (const std::string& channel : channels) {
        const AuidFeature& feature = signature.feature(expected.module + "_" + channel);
        EXPECT_EQ(feature.type, expected.storage.type);
        EXPECT_EQ(feature.cols, expected.width);
        EXPECT_NEAR(feature.msPerRow, expected.periodMs, 0.01);
        EXPECT_NEAR(feature.rows, rows, rowTolerance);
        // Constant or two-valued data would pass all the checks above, so at least three distinct
        // values are required.
        EXPECT_GT(std::set(feature.values.begin(), feature.values.end()).size(), 2U);
    }
}

TEST(Factory, EveryFeatureIdFillsASignatureWithItsKnownValues) {
    constexpr Seconds kShort = 1s;
    // Long enough for one frame of the tempo histogram, whose period is about 4 seconds, and too
    // short for a second: its row count is checked with a tolerance of 0.
    constexpr Seconds kOneTempoFrame = 8.1s;
    const auto recordings = [](Seconds length) {
        // The order matters, since the bool surround serves as the index: 0 is stereo and 1 is
        // 5.1.
        return std::array{recording(length, false), recording(length, true)};
    };
    const auto shortPcm = recordings(kShort);
    const auto longPcm = recordings(kOneTempoFrame);
    // Runs on across the rows instead of restarting in each, so a gap or an overlap in the table
    // stops the test at the assertion below.
    int id = 0;
    for (const Feature& feature : kFeatures) {
        const bool tempo = feature.module == "tempo_histogram";
        // The resampler's tail and the last slice may each add a frame.
        const double rows = tempo ? 1 : kShort.count() * 1000 / feature.periodMs + 1;
        ASSERT_EQ(id, feature.firstId);
        for (; id <= feature.lastId; ++id) {
            std::uint64_t digest = 0;
            for (const bool surround : {false, true}) {
                SCOPED_TRACE(testing::Message() << "feature " << id << ", surround " << surround);
                const Bytes bytes =
                    extract(kAvfcContainer, {id}, (tempo ? longPcm : shortPcm)[surround],
                            surround ? kSurround51Layout : kStereoLayout);
                expectShape(readAuid(bytes), feature, surround, rows, tempo ? 0 : 1.5);
                // The digest of stereo is the starting value for that of 5.1, so one number covers
                // both and the order of the two passes must stay.
                digest = digestOf(bytes, digest);
            }
            EXPECT_EQ(digest, feature.digest)
                << "feature " << id << ": " << std::showbase << std::hex << digest;
        }
    }
    // Catches a table that was cut short at its end, which the loop alone would not notice.
    EXPECT_EQ(id, 54);
}

// Value must have the size of the quantizer's stored type, or the first element would be read from
// the wrong bytes. Six floats make one whole frame for the autocorrelation peaks and two for the
// mid-side ratio, the quantizers that work by whole frames.
template <typename Value>
double storedProbe(const CQuantizer& quantizer) {
    std::array<float, 6> frame{};
    frame.fill(kProbe);
    std::array<Value, 6> stored{};
    quantizer.quantize(frame.data(), sizeof frame, stored.data());
    return stored[0];
}

TEST(Factory, EveryFeatureIdHasItsQuantizer) {
    for (const Feature& feature : kFeatures) {
        EAXtrResult status{};
        // No container is given, as quantize only converts from one buffer to another; nothing is
        // announced or stored here.
        const auto quantizer =
            CAxtrFactory::getInstance().createQuantizer(feature.lastId, nullptr, status);
        const std::string& type = feature.storage.type;
        // The signed type goes through uint16 as well, which works because its expected value,
        // 2047, is positive and has the same bits in both.
        const double stored = type == "flt"    ? storedProbe<float>(*quantizer)
                              : type == "uchr" ? storedProbe<std::uint8_t>(*quantizer)
                                               : storedProbe<std::uint16_t>(*quantizer);
        EXPECT_EQ(stored, feature.storage.ofProbe) << "feature " << feature.lastId;
    }
}

}  // namespace
}  // namespace axtr
