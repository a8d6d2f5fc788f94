/*
 * Supplies the default settings, for which a single list of rising edges is spread out into pairs,
 * one for each band.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/config.h"

#include <array>

namespace zpsdk::tessimo {
namespace {

constexpr std::array<float, 16> kBandEdgesHz{0,       99.8F,  200,  299.8F, 400,     510,
                                             630,     769.9F, 920,  1080,   1269.8F, 1480,
                                             1719.8F, 2000,   2320, 2700};

}  // namespace

TessimoConfig tessimo_config_create_default() {
    TessimoConfig config;
    config.bandList.reserve(2 * (kBandEdgesHz.size() - 1));
    for (std::size_t upper = 1; upper < kBandEdgesHz.size(); ++upper) {
        // Inner edges go in twice, as the top of one band and the bottom of the next: 0, 99.8,
        // 99.8, 200 and so on, 30 entries in all.
        config.bandList.push_back(kBandEdgesHz[upper - 1]);
        config.bandList.push_back(kBandEdgesHz[upper]);
    }
    return config;
}

std::span<const float> tessimo_config_get_band_list(const TessimoConfig& config) {
    return config.bandList;
}

}  // namespace zpsdk::tessimo
