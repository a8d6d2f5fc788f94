#include "qelt/qelt_fingerprint/engines/acr/mel_bank.h"

#include "platform/float_mode.h"

namespace zpsdk::acr {
namespace {

// Filter f rises from 0 at edge f to 1 at edge f + 1, and is back at 0 at edge f + 2.
constexpr std::array<std::size_t, kMelFilters + 2> kEdgeBins{
    0,   1,   2,   3,   5,   7,   9,   11,  13,  16,  19,  22,  25,  28,  31,  34,  37,
    40,  43,  47,  51,  55,  60,  65,  70,  75,  80,  85,  91,  98,  105, 112, 119, 126,
    134, 143, 152, 161, 171, 181, 192, 204, 216, 228, 241, 255, 270, 285, 301, 318, 336,
    355, 375, 395, 417, 440, 464, 489, 516, 544, 573, 604, 636, 670, 706, 743};

float weightOf(std::size_t filter, std::size_t bin) {
    const auto peak = static_cast<float>(kEdgeBins[filter + 1]);
    const auto foot =
        static_cast<float>(kEdgeBins[bin <= kEdgeBins[filter + 1] ? filter : filter + 2]);
    return (static_cast<float>(bin) - foot) / (peak - foot);
}

}  // namespace

MelBank acr_melbank_create() {
    MelBank bank;
    bank.weights.reserve(2 * kEdgeBins.back());  // no bin is in more than two filters

    const platform::FloatModeGuard floatMode;
    for (std::size_t filter = 0; filter < kMelFilters; ++filter) {
        for (std::size_t bin = kEdgeBins[filter] + 1; bin < kEdgeBins[filter + 2]; ++bin) {
            bank.weights.push_back(weightOf(filter, bin));
        }
    }
    return bank;
}

MelEnergies acr_melbank_apply(const MelBank& bank, std::span<const float> power) {
    MelEnergies energies{};
    auto weight = bank.weights.begin();
    for (std::size_t filter = 0; filter < kMelFilters; ++filter) {
        float energy = 0;
        for (std::size_t bin = kEdgeBins[filter] + 1; bin < kEdgeBins[filter + 2]; ++bin) {
            energy += *weight++ * power[bin];
        }
        energies[filter] = energy;
    }
    return energies;
}

}  // namespace zpsdk::acr
