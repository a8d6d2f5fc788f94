#include "qelt/qelt_fingerprint/engines/acr/spectral_history.h"

#include <algorithm>
#include <cmath>

#include "platform/ipp.h"

namespace zpsdk::acr {
namespace {

// Index 0 is the oldest.
std::span<float> spectrumAt(SpectralHistory& history, std::size_t index) {
    const std::size_t bins = history.olderSum.size();
    const std::size_t slot = (history.oldestSlot + index) % history.slots;
    return std::span(history.magnitudes).subspan(slot * bins, bins);
}

void sumRun(SpectralHistory& history, std::size_t first, std::span<float> sum) {
    platform::ippsCopy_32f(spectrumAt(history, first), sum);
    for (std::size_t i = 1; i < history.slots / 2; ++i) {
        platform::ippsAdd_32f_I(spectrumAt(history, first + i), sum);
    }
}

}  // namespace

SpectralHistory::SpectralHistory(std::size_t bins, std::size_t runLength)
    : slots(2 * runLength), magnitudes(slots * bins), olderSum(bins), newerSum(bins) {}

std::span<const float> acr_history_store(SpectralHistory& history, std::span<const float> power) {
    const std::span<float> magnitudes = spectrumAt(history, 0);
    std::ranges::transform(power.first(magnitudes.size()), magnitudes.begin(),
                           [](float value) { return std::sqrt(value); });
    history.oldestSlot = (history.oldestSlot + 1) % history.slots;
    return magnitudes;
}

float acr_history_flux(SpectralHistory& history) {
    sumRun(history, 0, history.olderSum);
    sumRun(history, history.slots / 2, history.newerSum);
    const std::span<float> distances = history.olderSum;
    std::ranges::transform(history.olderSum, history.newerSum, distances.begin(),
                           [](float older, float newer) { return std::abs(older - newer); });
    return platform::ippsSum_32f(distances);
}

}  // namespace zpsdk::acr
