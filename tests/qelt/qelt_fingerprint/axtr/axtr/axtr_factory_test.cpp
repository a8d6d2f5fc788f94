#include "qelt/qelt_fingerprint/axtr/axtr/axtr_factory.h"

#include <gmock/gmock.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "extractor.h"
#include "support/auid_reader.h"

namespace axtr {
namespace {

using namespace test;
using Names = std::vector<std::string>;

// The feature channels that a module makes of each input.
struct Channels {
    Names ofStereo;
    Names ofSurround;
};

const Channels kCenter{{"center"}, {"center"}};
const Channels kMono{{"mono"}, {"mono"}};
const Channels kStereo{{"stereo"}, {"stereo"}};
const Channels kFront{{"front_left", "front_right"}, {"front_left", "front_right", "center"}};
const Channels kAll{
    {"front_left", "front_right"},
    {"front_left", "front_right", "center", "sub_woofer", "rear_left", "rear_right"}};
const Channels kPairs{{"front_left-front_right"},
                      {"front_left-front_right", "front_left-center", "front_right-center",
                       "front_left-rear_left", "front_right-rear_right", "rear_left-rear_right"}};

// A quantizer is known by its type and by what it makes of kProbe.
constexpr float kProbe = 0.0625F;
struct Storage {
    std::string type;
    double ofProbe;
};

const Storage kLinear8{"uchr", 16};
const Storage kLog8{"uchr", 249};
const Storage kLinear16{"usht", 4095};
const Storage kLog16{"usht", 56761};
const Storage kPeaks{"usht", 42575};
const Storage kCuberoot16{"usht", 34934};
const Storage kSigned16{"shrt", 2047};
const Storage kCopy{"flt", 0.0625};

struct Feature {
    int firstId;
    int lastId;
    std::string module;
    Channels channels;
    std::uint32_t width;
    double periodMs;
    Storage storage;
};

const std::vector<Feature> kFeatures{
    {0, 2, "chromagram", kCenter, 12, 120, kLinear16},
    {3, 3, "chromagram", kCenter, 12, 240, kLinear16},
    {4, 5, "spectra_flatness", kAll, 12, 15, kLinear16},
    {6, 6, "spectra_flatness", kAll, 12, 30, kLinear16},
    {7, 7, "spectra_flatness", kAll, 12, 60, kLinear16},
    {8, 9, "spectra_flatness", kFront, 12, 15, kLinear16},
    {10, 10, "spectra_flatness", kFront, 12, 30, kLinear16},
    {11, 11, "spectra_flatness", kFront, 12, 60, kLinear16},
    {12, 15, "tempo_histogram", kMono, 385, 4080, kLinear16},
    {16, 19, "mid_side_ratio", kStereo, 3, 15, kLog16},
    {20, 21, "mel_envelope", kAll, 40, 15, kLog16},
    {22, 22, "mel_envelope", kAll, 40, 30, kLog16},
    {23, 23, "mel_envelope", kAll, 20, 60, kLog16},
    {24, 25, "mel_envelope", kFront, 40, 15, kLog16},
    {26, 26, "mel_envelope", kFront, 40, 30, kLog16},
    {27, 27, "mel_envelope", kFront, 20, 60, kLog16},
    {28, 29, "zero_crossing_rate", kFront, 1, 15, kLinear16},
    {30, 30, "zero_crossing_rate", kFront, 1, 30, kLinear16},
    {31, 31, "zero_crossing_rate", kFront, 1, 60, kLinear16},
    {32, 33, "autocorr_peaks", kFront, 6, 15, kPeaks},
    {34, 34, "autocorr_peaks", kFront, 6, 30, kPeaks},
    {35, 35, "autocorr_peaks", kFront, 6, 60, kPeaks},
    {36, 36, "bark_icc", kPairs, 24, 30, kLinear16},
    {37, 37, "bark_icc", kPairs, 24, 60, kLinear16},
    {38, 38, "bark_icc", kPairs, 24, 120, kLinear16},
    {39, 39, "bark_icc", kPairs, 24, 240, kLinear16},
    {40, 43, "reverb_traits", kCenter, 24, 30, kLog16},
    {44, 44, "spectra_envelope", kCenter, 14, 30, kLog8},
    {45, 45, "spectra_flatness", kCenter, 12, 30, kLinear8},
    {46, 46, "tempo_histogram", kMono, 354, 4005.44, kLinear8},
    {47, 47, "chromagram", kCenter, 12, 185.776, kSigned16},
    {48, 48, "spectra_envelope", kCenter, 14, 10, kLog8},
    {49, 49, "spectra_flatness", kCenter, 12, 10, kLinear8},
    {50, 50, "chromagram", kCenter, 12, 185.776, kCopy},
    {51, 51, "tempo_histogram", kMono, 354, 4005.44, kLinear8},
    {52, 52, "mfcc", kCenter, 14, 30, kCuberoot16},
    {53, 53, "bark_icc", kPairs, 24, 60, kLinear16},
};

// The tune in every channel, each with a noise of its own.
Bytes recording(Seconds length, bool surround) {
    const Signal tune = music(length);
    const auto channel = [&](std::uint32_t seed) {
        return mixed({tune, noise(length, kCdRate, 0.02, seed)});
    };
    return pcm16(surround ? interleaved({channel(1), channel(2), channel(3), channel(4), channel(5),
                                         channel(6)})
                          : interleaved({channel(1), channel(2)}));
}

void expectShape(const Auid& signature, const Feature& expected, bool surround, double rows,
                 double rowTolerance) {
    const Names& channels = surround ? expected.channels.ofSurround : expected.channels.ofStereo;
    EXPECT_EQ(signature.features.size(), channels.size());
    for (const std::string& channel : channels) {
        const AuidFeature& feature = signature.feature(expected.module + "_" + channel);
        EXPECT_EQ(feature.type, expected.storage.type);
        EXPECT_EQ(feature.cols, expected.width);
        EXPECT_NEAR(feature.msPerRow, expected.periodMs, 0.01);
        EXPECT_NEAR(feature.rows, rows, rowTolerance);
        EXPECT_GT(std::set(feature.values.begin(), feature.values.end()).size(), 2U);
    }
}

TEST(Factory, EveryFeatureIdFillsASignature) {
    constexpr Seconds kShort = 1s;
    constexpr Seconds kOneTempoFrame = 8.1s;
    for (const bool surround : {false, true}) {
        const std::uint32_t layout = surround ? kSurround51Layout : kStereoLayout;
        const Bytes shortPcm = recording(kShort, surround);
        const Bytes longPcm = recording(kOneTempoFrame, surround);
        int id = 0;
        for (const Feature& feature : kFeatures) {
            const bool tempo = feature.module == "tempo_histogram";
            // The resampler's tail and the last slice may each add a frame.
            const double rows = tempo ? 1 : kShort.count() * 1000 / feature.periodMs + 1;
            ASSERT_EQ(id, feature.firstId);
            for (; id <= feature.lastId; ++id) {
                SCOPED_TRACE(testing::Message() << "feature " << id << ", layout " << layout);
                const Bytes bytes =
                    extract(kAvfcContainer, {id}, tempo ? longPcm : shortPcm, layout);
                expectShape(readAuid(bytes), feature, surround, rows, tempo ? 0 : 1.5);
            }
        }
        EXPECT_EQ(id, 54);
    }
}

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
        const auto quantizer =
            CAxtrFactory::getInstance().createQuantizer(feature.lastId, nullptr, status);
        const std::string& type = feature.storage.type;
        const double stored = type == "flt"    ? storedProbe<float>(*quantizer)
                              : type == "uchr" ? storedProbe<std::uint8_t>(*quantizer)
                                               : storedProbe<std::uint16_t>(*quantizer);
        EXPECT_EQ(stored, feature.storage.ofProbe) << "feature " << feature.lastId;
    }
}

}  // namespace
}  // namespace axtr
