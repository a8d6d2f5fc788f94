/*
 * Maps each feature id to a pair of plain functions, one that builds the configured module and one
 * that builds the quantizer for its output. The settings and the storage rule are template
 * arguments, so each combination becomes a function of its own and a table row needs no further
 * data. The table is built at compile time and never changes, and a lookup hands out a pointer
 * into it.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_feature_table.h"

#include <algorithm>
#include <array>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_feature_settings.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_quantizer_rules.h"

namespace axtr {
namespace {

using namespace rules;
using namespace settings;
using namespace vovezove;

// Binding the settings as a template argument leaves a function without parameters, which is what
// a ModuleCreator has to be. The reference must name an object with static storage, so a local or
// temporary settings object won't do.
template <typename Module, const auto& kSettings>
std::unique_ptr<CModuleInterface> make() {
    return std::make_unique<Module>(kSettings);
}

// The adapter is known only at run time and stays a parameter; whatever else the quantizer's
// constructor takes is fixed in kArguments and follows the adapter.
template <typename Quantizer, auto... kArguments>
std::unique_ptr<CQuantizer> makeQuantizer(CContainerAdapter* adapter) {
    return std::make_unique<Quantizer>(adapter, kArguments...);
}

// Names the instance of makeQuantizer for a rule, with no extra arguments.
template <auto kRule>
constexpr QuantizerCreator kStoredAs = makeQuantizer<CBasicQuantizer<kRule>>;
constexpr QuantizerCreator kStoredAsMidSide = makeQuantizer<CMidSideQuantizer>;
// The peak count has to be the one the pitch settings use, hence the shared constant.
constexpr QuantizerCreator kStoredAsPeaks = makeQuantizer<CAutoCorrPeaksQuantizer, kPitchPeaks>;

// The ranges are inclusive, don't overlap and together cover 0 to 53 without a gap. A new row has
// to keep them apart, since the lookup takes the first match. The rule belongs to the row and not
// to the module: flatness is stored as linear16 for ids 4 to 11 but as linear8 for 45 and 49.
constexpr auto kRecipes = std::to_array<FeatureRecipe>({
    // No algorithm uses these.
    {0, 2, make<CChromaModule, kChroma240Ms>, kStoredAs<linear16>},
    {3, 3, make<CChromaModule, kChroma480Ms>, kStoredAs<linear16>},
    {4, 5, make<CSpectraFlatnessModule, kFlatness30Ms>, kStoredAs<linear16>},
    {6, 6, make<CSpectraFlatnessModule, kFlatness60Ms>, kStoredAs<linear16>},
    {7, 7, make<CSpectraFlatnessModule, kFlatness120Ms>, kStoredAs<linear16>},
    {8, 9, make<CSpectraFlatnessModule, kFrontFlatness30Ms>, kStoredAs<linear16>},
    {10, 10, make<CSpectraFlatnessModule, kFrontFlatness60Ms>, kStoredAs<linear16>},
    {11, 11, make<CSpectraFlatnessModule, kFrontFlatness120Ms>, kStoredAs<linear16>},
    {12, 15, make<CTempoModule, kTempo>, kStoredAs<linear16>},
    {16, 19, make<CMidSideModule, kMidSide>, kStoredAsMidSide},
    {20, 21, make<CMelEnvelopeModule, kMel30Ms>, kStoredAs<log16>},
    {22, 22, make<CMelEnvelopeModule, kMel60Ms>, kStoredAs<log16>},
    {23, 23, make<CMelEnvelopeModule, kMel120Ms>, kStoredAs<log16>},
    {24, 25, make<CMelEnvelopeModule, kFrontMel30Ms>, kStoredAs<log16>},
    {26, 26, make<CMelEnvelopeModule, kFrontMel60Ms>, kStoredAs<log16>},
    {27, 27, make<CMelEnvelopeModule, kFrontMel120Ms>, kStoredAs<log16>},
    {28, 29, make<CZcrModule, kZcr30Ms>, kStoredAs<linear16>},
    {30, 30, make<CZcrModule, kZcr60Ms>, kStoredAs<linear16>},
    {31, 31, make<CZcrModule, kZcr120Ms>, kStoredAs<linear16>},
    {32, 33, make<CAutocorrPeaksModule, kFinePitch>, kStoredAsPeaks},
    {34, 34, make<CAutocorrPeaksModule, kMediumPitch>, kStoredAsPeaks},
    {35, 35, make<CAutocorrPeaksModule, kCoarsePitch>, kStoredAsPeaks},
    {36, 36, make<CBarkIccModule, kCoherence60Ms>, kStoredAs<linear16>},
    {37, 37, make<CBarkIccModule, kCoherence120Ms>, kStoredAs<linear16>},
    {38, 38, make<CBarkIccModule, kCoherence240Ms>, kStoredAs<linear16>},
    {39, 39, make<CBarkIccModule, kCoherence480Ms>, kStoredAs<linear16>},
    {40, 43, make<CReverbTraitsModule, kReverb>, kStoredAs<log16>},

    // "FEXModule" 1.
    {44, 44, make<CSpectraEnvelopeModule, kFexEnvelope>, kStoredAs<log8>},
    {45, 45, make<CSpectraFlatnessModule, kFexFlatness>, kStoredAs<linear8>},
    {46, 46, make<CTempoModule, kFexTempo>, kStoredAs<linear8>},

    // "Chroma".
    {47, 47, make<CChromaModule, kNormalizedChroma>, kStoredAs<signed16>},

    // "FEXModule" 2.
    {48, 48, make<CSpectraEnvelopeModule, kOverlappingFexEnvelope>, kStoredAs<log8>},
    {49, 49, make<CSpectraFlatnessModule, kOverlappingFexFlatness>, kStoredAs<linear8>},
    {50, 50, make<CChromaModule, kRawChroma>, kStoredAs<copy>},
    {51, 51, make<CTempoModule, kFexTempo>, kStoredAs<linear8>},
    {52, 52, make<CMfccModule, kFexMfcc>, kStoredAs<cuberoot16>},
    {53, 53, make<CBarkIccModule, kFexCoherence>, kStoredAs<linear16>},
});

}  // namespace

const FeatureRecipe* findFeatureRecipe(int featureId) {
    const auto recipe = std::ranges::find_if(kRecipes, [&](const FeatureRecipe& candidate) {
        // Id 13 falls within 12 to 15 and gives the tempo row, while -1 and 54 match nothing.
        return candidate.firstId <= featureId && featureId <= candidate.lastId;
    });
    // Points into the constant table, so the caller never frees it and it stays valid for the
    // whole run.
    return recipe != kRecipes.end() ? &*recipe : nullptr;
}

}  // namespace axtr
