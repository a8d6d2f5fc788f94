/*
 * Reduces the power spectrum of each hop to a short cepstrum and a flux value, and keeps both in a
 * history from which the features of a span are computed. The update runs once per hop, in stream
 * order, because the flux compares each spectrum with the one stored by the call before. It also
 * hands back its band powers for the loudness stage. The fill step only reads the history: it puts
 * a window over each series and takes means, correlations and modulation levels from it.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/band_cepstrum.h"

#include <array>
#include <cmath>
#include <numeric>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/engines/tvr5/scalar_math.h"
#include "qelt/qelt_fingerprint/engines/tvr5/statistics.h"

namespace zpsdk::tvr5 {
namespace {

// The first bin of each band and the end of the last: about 129 Hz to 5 kHz.
constexpr std::array<std::size_t, kSpectralBands + 1> kBandEdges{
    3, 4, 5, 6, 8, 9, 11, 13, 15, 18, 20, 23, 27, 31, 35, 40, 45, 51, 57, 65, 73, 82, 92, 104, 116};

// Likewise for the spectrum of a span, whose bins are 0.168 Hz apart.
constexpr std::array<std::size_t, 5> kModulationEdges{11, 23, 47, 95, 190};

// The orthonormal DCT-II, to the digits with which stored records were made.
constexpr std::array<ModulationLevels, 4> kModulationDct{{
    {0.5F, 0.5F, 0.5F, 0.5F},
    {0.653282F, 0.270598F, -0.270598F, -0.653282F},
    {0.5F, -0.5F, -0.5F, 0.5F},
    {0.270598F, -0.653282F, 0.653282F, -0.270598F},
}};

// Each edge ends one band and starts the next, so no bin counts twice. Edges 6 and 8 make a band
// of bins 6 and 7.
template <std::size_t kEdges>
std::array<float, kEdges - 1> sumBands(Values power, const std::array<std::size_t, kEdges>& edges) {
    std::array<float, kEdges - 1> sums;
    for (std::size_t band = 0; band < sums.size(); ++band) {
        sums[band] = tvr5_sum(power.subspan(edges[band], edges[band + 1] - edges[band]));
    }
    return sums;
}

// Silence is at 0 dB.
template <std::size_t kBands>
std::array<float, kBands> levelsOf(std::array<float, kBands> powers) {
    for (float& value : powers) {
        value = decibels(value + 1);
    }
    return powers;
}

// What the level of each band adds to the first coefficients of the orthonormal DCT-II.
std::array<Cepstrum, kSpectralBands> makeDctColumns() {
    constexpr double kSize = kSpectralBands;
    std::array<Cepstrum, kSpectralBands> columns{};
    for (std::size_t band = 0; band < kSpectralBands; ++band) {
        const double angle = std::numbers::pi * (static_cast<double>(band) + 0.5) / kSize;
        columns[band] = tabulate<kCepstralCoefficients>([&](double i) {
            return std::sqrt((i == 0 ? 1 : 2) / kSize) * platform::cos(i * angle);
        });
    }
    return columns;
}

Cepstrum cepstrumOf(const BandPowers& powers) {
    // Built on the first call and kept. It holds one column per band, so the loop below adds a
    // whole column at a time, scaled by the level.
    static const auto kColumns = makeDctColumns();
    const auto levels = levelsOf(powers);
    Cepstrum cepstrum{};
    for (std::size_t band = 0; band < kSpectralBands; ++band) {
        for (std::size_t i = 0; i < kCepstralCoefficients; ++i) {
            cepstrum[i] += kColumns[band][i] * levels[band];
        }
    }
    return cepstrum;
}

float followFlux(const Spectrum& power, Spectrum& previous) {
    const float mean = tvr5_mean(power);
    Spectrum centred;
    for (std::size_t k = 0; k < kSpectrumBins; ++k) {
        centred[k] = power[k] - mean;
    }
    // The old spectrum has to be compared before it is replaced. Both have had their means taken
    // off, so a level common to all bins does not count as likeness. On the first hop the old one
    // is all zeros.
    const float flux = tvr5_correlation(previous, centred);
    previous = centred;
    return flux;
}

// The values less `offset`, under the window. Their sum is a weighted mean.
SpanValues tvr5_span(SpanValues values, float offset = 0) {
    const SpanValues& window = hannWindow<kSpanHops>();
    for (std::size_t j = 0; j < kSpanHops; ++j) {
        values[j] = (values[j] - offset) * window[j];
    }
    return values;
}

// The series keeps its mean, which falls into the lowest bins, below bin 11 where the first band
// starts. Four equal levels of 10 dB come out as 20, 0, 0, 0, so the first value is the overall
// strength of the modulation and the rest its shape.
ModulationLevels modulationOf(const SpanValues& values, const RealFft<kSpanHops>& fft) {
    const auto power = tvr5_power_spectrum(fft, tvr5_span(values));
    const auto levels = levelsOf(sumBands(power, kModulationEdges));
    ModulationLevels transformed;
    for (std::size_t i = 0; i < transformed.size(); ++i) {
        transformed[i] =
            std::inner_product(levels.begin(), levels.end(), kModulationDct[i].begin(), 0.0F);
    }
    return transformed;
}

}  // namespace

BandPowers tvr5_band_cepstrum_update(const Spectrum& power, CepstrumState& state) {
    const BandPowers bands = sumBands(power, kBandEdges);
    state.history.push({cepstrumOf(bands), followFlux(power, state.previousSpectrum)});
    return bands;
}

CepstrumFeatures tvr5_band_cepstrum_fill(const CepstrumState& state,
                                         const RealFft<kSpanHops>& fft) {
    const auto coefficient = [&](std::size_t i) {
        return state.history.span([i](const CepstrumHop& hop) { return hop.cepstrum[i]; });
    };
    Cepstrum means;
    for (std::size_t i = 0; i < kCepstralCoefficients; ++i) {
        means[i] = tvr5_sum(tvr5_span(coefficient(i)));
    }
    // Each series loses its own weighted mean before the window goes on, so that what is left sums
    // to about 0 and the correlation measures shared movement and not shared level.
    const auto centred = [&](std::size_t i) { return tvr5_span(coefficient(i), means[i]); };
    return {
        .centreC0 = state.history[kSpanHops / 2].cepstrum[0],
        .means = means,
        .modulationOfC0 = modulationOf(coefficient(0), fft),
        .modulationOfC1 = modulationOf(coefficient(1), fft),
        .correlationC0C1 = tvr5_correlation(centred(0), centred(1)),
        .correlationC0C2 = tvr5_correlation(centred(0), centred(2)),
        .meanFlux = tvr5_sum(tvr5_span(state.history.span(&CepstrumHop::flux))),
    };
}

}  // namespace zpsdk::tvr5
