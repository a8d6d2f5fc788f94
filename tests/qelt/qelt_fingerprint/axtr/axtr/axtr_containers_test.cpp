/*
 * Drives the three kinds of container adapter through prepare, store, finalize and reset, then
 * decodes the bytes they hand out. Container pairs an adapter from the factory with the metadata
 * that prepare reads, and its helpers hide the arguments that stay the same. The first test holds
 * the rules that all three kinds share: features are prepared before the first store, and data can
 * be fetched only between finalize and reset. The other tests each take one format and compare
 * what the readers in support find with what was put in.
 */
#include <gmock/gmock.h>

#include <array>
#include <locale>
#include <memory>
#include <numeric>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_factory.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_interface.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data_manager.h"
#include "support/allocations.h"
#include "support/auid_reader.h"
#include "support/feature_containers.h"

namespace axtr {
namespace {

using enum EAXtrResult;
using testing::ElementsAre;
using vovezove::ESGDataType;

constexpr const char* kEnvelope = "spectra_envelope_center";

// An adapter, and metadata with all that a chromagram of two bins needs.
struct Container {
    explicit Container(int containerId) {
        EAXtrResult status{};
        adapter = CAxtrFactory::getInstance().createContainerAdapter(containerId, status);
        // The chroma test derives its frame length and hop from these numbers, so a change here
        // shifts its expected values too.
        settings.setStreamSpec({.zeroPadding = 48, .sampleRate = 5000, .overlapFraction = 0.25F});
        settings.setInt("chroma_dim", 2);
        settings.setInt("fft_size", 2048);
        settings.setBool("use_power_spectrum", false);
        settings.setInt("normalize_chroma", 5);
    }

    // The period is in seconds; the AVFC test reads the same 0.0116 back as 11.6 ms per row.
    EAXtrResult prepare(const char* name, ESGDataType type = ESGDataType::int16) {
        const vovezove::FeatureSpec spec{.dataType = type, .framePeriod = 0.0116F};
        return adapter->prepare(name, 1, 3, settings.getMetaData(), &spec);
    }

    // The 16-bit values count up from -2.
    EAXtrResult store(const char* name, std::uint32_t bytesPerFrame, std::uint32_t frames) const {
        // These are 64 bytes, so bytesPerFrame times frames must not exceed that; the largest
        // caller asks for 8 * 3 = 24. Each call starts again at -2, which is why later frames
        // repeat earlier values.
        std::array<std::int16_t, 32> values{};
        std::iota(values.begin(), values.end(), -2);
        return adapter->store(name, 1, 3, values.data(), bytesPerFrame, frames);
    }

    // Finalizes and copies the bytes out, so the result can still be compared after the adapter
    // has been reset.
    test::Bytes finish() const {
        EXPECT_EQ(adapter->finalize(), success);
        const auto* data = static_cast<const std::uint8_t*>(adapter->getData());
        return {data, data + adapter->getDataSize()};
    }

    std::unique_ptr<CContainerAdapter> adapter;
    vovezove::CMetaDataManager settings;
};

TEST(Containers, KeepTheirCallsInOrderAndStartEmptyAfterAReset) {
    for (const int id : {kAvfcContainer, kFexContainer, kChromaContainer}) {
        SCOPED_TRACE(id);
        Container container(id);
        EXPECT_EQ(container.store(kEnvelope, 4, 1), wrongState);
        EXPECT_EQ(container.adapter->finalize(), wrongState);
        EXPECT_EQ(container.prepare(kEnvelope), success);
        // The chroma container turns down a second prepare with a different code, where the other
        // two recognise the name.
        EXPECT_EQ(container.prepare(kEnvelope),
                  id == kChromaContainer ? featureNotAccepted : alreadyPresent);
        EXPECT_EQ(container.store("other", 4, 1), unknownId);
        EXPECT_EQ(container.store(kEnvelope, 4, 1), success);
        // The first store closes the list of features, even for a name that was prepared before.
        EXPECT_EQ(container.prepare(kEnvelope), wrongState);
        EXPECT_EQ(container.adapter->getData(), nullptr);
        const test::Bytes first = container.finish();
        EXPECT_EQ(container.store(kEnvelope, 4, 1), wrongState);

        container.adapter->reset();
        EXPECT_EQ(container.adapter->getDataSize(), 0U);
        EXPECT_EQ(container.prepare(kEnvelope), success);
        EXPECT_EQ(container.store(kEnvelope, 4, 1), success);
        // Equal bytes show that nothing of the first round survives the reset: a leftover frame or
        // feature would change them.
        EXPECT_EQ(container.finish(), first);
    }
}

// Under this locale a plain stream would write 0.3 as 0,3 and 8000 as 8.000. The grouping string
// holds the character with value 3, a group size, not the digit.
struct GermanNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(FexContainer, ReportsLackOfMemoryForItsBytes) {
    Container container(kFexContainer);
    ASSERT_EQ(container.prepare(kEnvelope), success);
    // Created only after prepare, so that the first request to fail is one made by finalize.
    const test::Allocations firstOneFails(1);
    EXPECT_EQ(container.adapter->finalize(), outOfMemory);
    EXPECT_EQ(container.adapter->getDataSize(), 0U);
}

TEST(FexContainer, AbbreviatesSettingsInAnyLocaleAndPadsItsBlocks) {
    Container fex(kFexContainer);
    fex.settings.setFloat("max_freq", 8000);
    fex.settings.setFloat("min_freq", 0.3F);
    fex.settings.setInt("num_bands", 1200);
    fex.settings.setString("resolution", "fine");

    // The locale takes ownership of the facet and deletes it. The old global locale comes back
    // right after the one call under test, or it would leak into later tests.
    const std::locale before = std::locale::global(std::locale({}, new GermanNumbers));
    EXPECT_EQ(fex.prepare("spectra_flatness_center"), success);
    std::locale::global(before);
    EXPECT_EQ(fex.prepare("tempo_histogram_mono"), success);
    EXPECT_EQ(fex.prepare("chromagram_center"), featureNotAccepted);
    // Three bytes and then six, each call starting at -2. In little-endian order that is 254 255
    // 255, then 254 255 255 255 0 0: nine bytes, with no padding among them when read back.
    fex.store("spectra_flatness_center", 3, 1);
    fex.store("spectra_flatness_center", 3, 2);

    auto features = test::readFex(fex.finish());
    EXPECT_EQ(features.size(), 2U);
    EXPECT_EQ(features["sfm_mp7"].parameters, "rs=fine nb=1200 uf=8000 lf=0.3");
    EXPECT_THAT(features["sfm_mp7"].data, ElementsAre(254, 255, 255, 254, 255, 255, 255, 0, 0));
    // Prepared but never stored, the feature still gets its block, with empty data. The same
    // settings yield no parameters for this one.
    EXPECT_EQ(features.at("beat_module").parameters, "");
    EXPECT_EQ(features.at("beat_module").data.size(), 0U);
}

TEST(ChromaContainer, DescribesItsFramesAndStoresThemBinByBin) {
    Container chr(kChromaContainer);
    EXPECT_EQ(chr.prepare("chroma", ESGDataType::uint16), featureNotAccepted);
    EXPECT_EQ(chr.prepare("chroma"), success);
    // Two bins of 16 bits make 4 bytes per frame, so 6 is refused although the name is right.
    EXPECT_EQ(chr.store("chroma", 6, 1), unknownId);
    chr.store("chroma", 4, 2);
    chr.store("chroma", 4, 0);
    chr.store("chroma", 4, 1);

    const test::Chromagram chroma = test::readChr(chr.finish());
    EXPECT_EQ(chroma.sampleRate, 5000);
    // 2048 minus the padding of 48 gives 2000 samples, and a quarter of that is the hop of 500.
    // Three frames span 2000 + 2 * 500 = 3000 samples, which at 5000 Hz last 0.6 seconds.
    EXPECT_EQ(chroma.frameLength, 2000U);
    EXPECT_EQ(chroma.hop, 500U);
    EXPECT_EQ(chroma.seconds, 0.6F);
    EXPECT_EQ(chroma.usePowerSpectrum, 0U);
    // The setting was 5; it comes back as a flag.
    EXPECT_EQ(chroma.normalized, 1U);
    EXPECT_EQ(chroma.frames, (std::vector<std::vector<int>>{{-2, -1}, {0, 1}, {-2, -1}}));

    // After the reset only the empty metadata can be the cause of the refusal, not the state of
    // the container.
    chr.adapter->reset();
    const vovezove::MetaData nothing;
    const vovezove::FeatureSpec spec{.dataType = ESGDataType::int16};
    EXPECT_EQ(chr.adapter->prepare("chroma", 1, 3, &nothing, &spec), featureNotAccepted);
}

TEST(AvfcContainer, MakesAFeatureObjectOfEachTypeWithTheModulesSettings) {
    // A row always has 8 bytes, so cols is 8 divided by the size of the type. Both 8-bit types
    // share one tag.
    struct Case {
        ESGDataType type;
        const char* tag;
        std::uint32_t cols;
    };
    for (const Case& c : {Case{ESGDataType::int8, "uchr", 8},
                          {ESGDataType::uint8, "uchr", 8},
                          {ESGDataType::int16, "shrt", 4},
                          {ESGDataType::uint16, "usht", 4},
                          {ESGDataType::int32, "int", 2},
                          {ESGDataType::uint32, "uint", 2},
                          {ESGDataType::float32, "flt", 2}}) {
        Container avfc(kAvfcContainer);
        // A refused type leaves the container usable, as the next prepare shows.
        EXPECT_EQ(avfc.prepare("wide", ESGDataType::eightBytes), unsupportedInput);
        EXPECT_EQ(avfc.prepare("probe", c.type), success);
        EXPECT_EQ(avfc.store("probe", 8, 3), success);

        const test::AuidFeature feature = test::readAuid(avfc.finish()).feature("probe");
        EXPECT_EQ(feature.type, c.tag);
        EXPECT_EQ(feature.cols, c.cols);
        EXPECT_EQ(feature.rows, 3U);
        EXPECT_EQ(feature.id, 259);
        // An exact comparison with a double: the rounding error of the float 0.0116 must not show
        // in the signature.
        EXPECT_EQ(feature.msPerRow, 11.6);
        EXPECT_EQ(feature.params.at("channel_config"), "mono");
        EXPECT_EQ(feature.params.at("overlap_fraction"), "0.25");
        EXPECT_EQ(feature.intParams.at("fft_size"), 2048);
    }
}

}  // namespace
}  // namespace axtr
