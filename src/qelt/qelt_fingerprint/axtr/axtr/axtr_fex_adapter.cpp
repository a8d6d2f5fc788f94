/*
 * Translates the modules' channel names and settings into the short names of the FEX container.
 * Preparing a feature looks it up in a fixed table, remembers its container name and adds it with
 * its settings as one line of text. Storing then goes by the remembered name, so a feature has to
 * be prepared before its frames arrive. Versions and the feature spec play no part in this format.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_fex_adapter.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/avfc/number_text.h"

namespace axtr {
namespace {

struct SettingAbbreviation {
    std::string_view setting;
    std::string_view key;
};

struct FeatureAbbreviation {
    std::string_view channelName;
    // A plain pointer rather than a string_view, because it is passed where a std::string is
    // expected and a string_view doesn't convert to that implicitly.
    const char* fexName;
    // Refers to one of the constant arrays below, which have to be defined before kFeatures.
    std::span<const SettingAbbreviation> settings;
};

constexpr auto kEnvelopeSettings = std::to_array<SettingAbbreviation>({
    {"min_freq", "lf"},
    {"max_freq", "uf"},
    {"resolution_exponent", "re"},
});

constexpr auto kFlatnessSettings = std::to_array<SettingAbbreviation>({
    {"min_freq", "lf"},
    {"max_freq", "uf"},
    {"resolution", "rs"},
    {"num_bands", "nb"},
    {"log_scaling", "ln"},
});

constexpr auto kTempoSettings = std::to_array<SettingAbbreviation>({
    {"slow_tempi_weight", "slow"},
    {"low_bpm", "loBpm"},
    {"hi_bpm", "upBpm"},
});

constexpr auto kFeatures = std::to_array<FeatureAbbreviation>({
    {"spectra_envelope_center", "ase_mp7", kEnvelopeSettings},
    {"spectra_flatness_center", "sfm_mp7", kFlatnessSettings},
    {"tempo_histogram_mono", "beat_module", kTempoSettings},
});

// None of the three follows the locale.
std::string toText(const char* value) {
    return value;
}

std::string toText(std::uint32_t value) {
    return std::to_string(value);
}

std::string toText(float value) {
    return avfc::formatFloat(value);
}

// For example "uf=8000 lf=125 re=-1". The order is that of the metadata.
std::string parameterText(const vovezove::MetaData& metaData,
                          std::span<const SettingAbbreviation> abbreviations) {
    std::string text;
    // The value is a text, an integer or a float in turn, and the matching toText() is picked for
    // each.
    forEachSetting(metaData, [&](std::string_view setting, auto value) {
        const auto entry = std::ranges::find(abbreviations, setting, &SettingAbbreviation::setting);
        // A setting without an abbreviation is left out, so the text stays empty if none is
        // listed.
        if (entry != abbreviations.end()) {
            // The separator goes before each entry but the first, so no space is left at the end.
            text.append(text.empty() ? "" : " ");
            text.append(entry->key).append("=").append(toText(value));
        }
    });
    return text;
}

}  // namespace

EAXtrResult CFexContainerAdapter::doPrepare(const char* featureName, std::uint32_t /*major*/,
                                            std::uint32_t /*minor*/,
                                            const vovezove::MetaData* metaData,
                                            const vovezove::FeatureSpec* /*spec*/) {
    // Compares the characters, not the pointers. An unknown channel is turned away before anything
    // is changed.
    const auto entry = std::ranges::find(kFeatures, featureName, &FeatureAbbreviation::channelName);
    if (entry == kFeatures.end()) {
        return EAXtrResult::featureNotAccepted;
    }
    // A second prepare writes the same name again, which changes nothing; the container is what
    // reports the duplicate.
    featureNameMap_[featureName] = entry->fexName;
    // The metadata is dereferenced here, so an accepted feature has to come with it.
    return container_.addFeature(entry->fexName, parameterText(*metaData, entry->settings));
}

EAXtrResult CFexContainerAdapter::doStore(const char* featureName, std::uint32_t /*major*/,
                                          std::uint32_t /*minor*/, const void* data,
                                          std::uint32_t bytesPerFrame, std::uint32_t frameCount) {
    const auto entry = featureNameMap_.find(featureName);
    if (entry == featureNameMap_.end()) {
        return EAXtrResult::unknownId;
    }
    return container_.addChunk(entry->second, data, bytesPerFrame, frameCount);
}

// Both have to be emptied together: a name left in the map would lead doStore() to a feature that
// the container no longer has.
void CFexContainerAdapter::doReset() {
    featureNameMap_.clear();
    container_.clear();
}

}  // namespace axtr
