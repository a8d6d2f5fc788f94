// What holds for every module.

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_autocorr_peaks_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_bark_icc_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_chroma_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mel_envelope_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mfcc_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mid_side_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_reverb_traits_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_spectra_envelope_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_spectra_flatness_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_module.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_zcr_module.h"
#include "run_module.h"
#include "support/allocations.h"

namespace test {
namespace {

using enum ESGStatus;
using ModulePtr = std::unique_ptr<CModuleInterface>;

struct ModuleCase {
    const char* name;
    ModulePtr (*make)();
    ESGStatus initializeWhenUnread;
    ESGStatus releaseOfNothing;
    const char* order;
    std::uint32_t width;
    const char* ownKeys;  // those with numbers, besides the stream's and the frame's
};

void PrintTo(const ModuleCase& moduleCase, std::ostream* out) {
    *out << moduleCase.name;
}

template <typename Module, typename Settings>
ModulePtr withDefaults() {
    return std::make_unique<Module>(Settings{});
}

ModulePtr shortChroma() {
    return std::make_unique<CChromaModule>(
        ChromaSettings{.tuning_window_length = 4, .tuning_window_hop = 1});
}

ModulePtr shortTempo() {
    return std::make_unique<CTempoModule>(TempoSettings{.acf_length = 120, .acf_hop = 1});
}

ModulePtr shallowReverb() {
    return std::make_unique<CReverbTraitsModule>(ReverbTraitsSettings{.waterfall_depth = 3});
}

constexpr ModuleCase kModules[]{
    {"chromagram", shortChroma, success, success, "center", 12,
     "chroma_dim fft_size normalize_chroma num_channels tuning_window_hop tuning_window_length "
     "untuned_chroma_dim use_power_spectrum |"},
    {"spectra_flatness", withDefaults<CSpectraFlatnessModule, SpectraFlatnessSettings>, success,
     success, "center", 12,
     "fft_size log_scaling num_bands num_channels only_front_channels | max_freq min_freq "
     "resolution"},
    {"tempo_histogram", shortTempo, success, success, "mono", 129,
     "acf_hop acf_length block_size hi_bpm low_bpm slow_tempi_weight |"},
    {"spectra_envelope", withDefaults<CSpectraEnvelopeModule, SpectraEnvelopeSettings>, success,
     success, "center", 14,
     "fft_size num_bands num_channels | max_freq min_freq resolution_exponent scale_factor"},
    {"mfcc", withDefaults<CMfccModule, MfccSettings>, success, success, "center", 25,
     "constant_energy num_bands num_mfccs | max_freq min_freq width"},
    {"mel_envelope", withDefaults<CMelEnvelopeModule, MelEnvelopeSettings>, outputNotReleased,
     success, "center", 50,
     "const_amp fft_size num_bands num_channels only_front_channels | max_freq mel_width min_freq"},
    {"mid_side_ratio", withDefaults<CMidSideModule, MidSideSettings>, success, success, "stereo", 3,
     "|"},
    {"zero_crossing_rate", withDefaults<CZcrModule, ZcrSettings>, outputNotReleased, success,
     "center", 1, "num_channels only_front_channels |"},
    {"autocorr_peaks", withDefaults<CAutocorrPeaksModule, AutocorrPeaksSettings>, outputNotReleased,
     noOutputPending, "center", 6,
     "norm_autocorr num_peaks only_front_channels | max_freq min_freq octave_cost"},
    {"bark_icc", withDefaults<CBarkIccModule, BarkIccSettings>, outputNotReleased, success,
     "front_left-front_right", 24, "num_bands |"},
    {"reverb_traits", shallowReverb, outputNotReleased, noOutputPending, "center", 23,
     "num_bands waterfall_depth | gain_smoothing_factor max_adjacent_bin_ratio max_freq "
     "max_reverb_gain reverb_estimation_bias reverb_estimation_epsilon reverb_smoothing_factor"},
};

// The integer keys, a bar, and the float keys.
std::string ownKeysOf(const MetaData& metaData) {
    const std::string_view shared =
        " feature_channel_width num_feature_channels input_length zero_padding sample_rate "
        "overlap_fraction window_param ";
    std::string text;
    const auto list = [&](const char* const* keys, std::size_t count) {
        for (const std::string key : std::span(keys, count)) {
            text += shared.find(' ' + key + ' ') == std::string_view::npos ? key + ' ' : "";
        }
    };
    list(metaData.intKeys, metaData.intCount);
    text += "| ";
    list(metaData.floatKeys, metaData.floatCount);
    return text.substr(0, text.size() - 1);
}

// Enough for every module to give a few frames.
constexpr std::uint32_t kBlocks = 124;

class EveryModule : public testing::TestWithParam<ModuleCase> {
protected:
    void SetUp() override { ASSERT_EQ(initialize(*module), success); }

    // Positive values, so that they make sense in every domain.
    Channels blockOf(std::uint32_t seed) const {
        const auto length = static_cast<std::uint32_t>(module->getInputSpec()->length);
        Signal values = noise(1s, length, 0.1 * (1 + seed % 7), seed);
        std::ranges::transform(values, values.begin(), [](float x) { return std::abs(x); });
        return {values, Signal(values.rbegin(), values.rend())};
    }

    Frames run() {
        Frames outputs;
        for (std::uint32_t seed = 1; seed <= kBlocks; ++seed) {
            outputs.push_back(outputFor(*module, blockOf(seed)));
        }
        return outputs;
    }

    void leaveOutputUnread() {
        while (module->getOutputSize() == 0) {
            ASSERT_EQ(module->processInput(pointersTo(blockOf(1)).data()), success);
        }
    }

    ModulePtr module = GetParam().make();
};

INSTANTIATE_TEST_SUITE_P(Modules, EveryModule, testing::ValuesIn(kModules));

TEST_P(EveryModule, DescribesItsFramesAndSettings) {
    const MetaData& metaData = *module->getMetaData();
    EXPECT_STREQ(module->getName(), GetParam().name);
    EXPECT_EQ(module->getFeatureSpec()->bytesPerFrame, GetParam().width * sizeof(float));
    EXPECT_EQ(findString(metaData, "feature_channel_order"), GetParam().order);
    EXPECT_EQ(findInt(metaData, "feature_channel_width"), GetParam().width);
    EXPECT_EQ(findInt(metaData, "num_feature_channels"), 1U);
    EXPECT_EQ(findInt(metaData, "sample_rate"), streamFor(*module).sampleRate);
    EXPECT_EQ(ownKeysOf(metaData), GetParam().ownKeys);
}

TEST_P(EveryModule, KeepsItsOutputUntilItIsReleased) {
    float nowhere = 0;
    EXPECT_EQ(module->getOutput(&nowhere), noOutputPending);
    EXPECT_EQ(module->releaseOutput(), GetParam().releaseOfNothing);
    EXPECT_EQ(module->processInput(nullptr), nullChannelArray);

    leaveOutputUnread();
    EXPECT_EQ(module->processInput(pointersTo(blockOf(2)).data()), outputNotReleased);
    EXPECT_EQ(takeOutput(*module).size(), GetParam().width);
    EXPECT_EQ(module->getOutputSize(), 0U);

    leaveOutputUnread();
    EXPECT_EQ(initialize(*module), GetParam().initializeWhenUnread);
}

TEST_P(EveryModule, StartsAfreshAfterAResetEvenFromHostileValues) {
    const Frames first = run();
    using Limits = std::numeric_limits<float>;
    for (const float value : {Limits::quiet_NaN(), Limits::infinity(), -Limits::max(), 0.0F}) {
        Channels block = blockOf(1);
        block[0][block[0].size() / 4] = value;
        for (std::uint32_t i = 0; i < kBlocks; ++i) {
            outputFor(*module, block);
        }
    }
    leaveOutputUnread();
    EXPECT_EQ(module->reset(), success);
    EXPECT_EQ(run(), first);
}

TEST_P(EveryModule, AllocatesNothingWhileItRuns) {
    const Channels block = blockOf(1);
    const std::vector<const float*> pointers = pointersTo(block);
    const Allocations watch;
    for (std::uint32_t i = 0; i < kBlocks; ++i) {
        module->processInput(pointers.data());
        module->releaseOutput();
    }
    module->flush();
    module->reset();
    EXPECT_EQ(watch.requests, 0);
}

TEST_P(EveryModule, RecoversFromLackOfMemoryWhileInitialising) {
    const Frames undisturbed = run();
    module = GetParam().make();
    failEachAllocation([&](const Allocations& watch) {
        const ESGStatus status = initialize(*module);
        const Unwatched unwatched;
        EXPECT_EQ(status != success, watch.hasFailed());
        EXPECT_EQ(module->flush(), watch.hasFailed() ? moduleNotInitialized : success);
    });
    EXPECT_EQ(run(), undisturbed);
}

template <typename Module, typename Settings>
std::optional<ESGStatus> errorWithoutMemory(const Settings& settings) {
    const Allocations firstOneFails(1);
    return constructorErrorOf<Module>(settings);
}

TEST(ModuleConstructors, GiveLackOfMemoryTheirOwnCodes) {
    EXPECT_EQ(errorWithoutMemory<CMfccModule>(MfccSettings{}), allocationFailure);
    EXPECT_EQ(errorWithoutMemory<CBarkIccModule>(BarkIccSettings{}), allocationFailure);
    EXPECT_EQ(errorWithoutMemory<CAutocorrPeaksModule>(AutocorrPeaksSettings{}), allocationFailure);
    EXPECT_EQ(errorWithoutMemory<CTempoModule>(TempoSettings{}), moduleException);
}

}  // namespace
}  // namespace test
