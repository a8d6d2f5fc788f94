/*
 * Fills weight matrices with one row per band and one column per spectral value. The Bark kernels
 * share a walk over the bands that narrows the frequency range, clears the rows and has a callback
 * mark the bins of each band. The chroma and mel kernels instead place a centre for each filter,
 * draw a curve around it and normalise just the bins drawn. All ranges of bins are clamped to the
 * row, so bands that lie partly or wholly outside the spectrum write nothing beyond it.
 */
#include "qelt/qelt_fingerprint/audizzle/band_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"

namespace audizzle {
namespace {

// Band b runs from edge b to edge b + 1, so 25 edges make 24 bands.
constexpr std::array<float, 25> kBarkEdgesHz{20,   100,  200,  300,  400,  510,   630,  770,  920,
                                             1080, 1270, 1480, 1720, 2000, 2320,  2700, 3150, 3700,
                                             4400, 5300, 6400, 7700, 9500, 12000, 15500};

// This many deviations from its centre, a Gaussian is 0 in single precision.
constexpr float kGaussianReach = 15;

float nyquistOf(std::uint32_t rate) {
    return static_cast<float>(rate) / 2;
}

// A whole number as an index from 0 to `limit`.
std::size_t indexWithin(float position, std::size_t limit) {
    // The bounds are tested before the cast, because converting a float that doesn't fit the
    // integer type is undefined. NaN fails both tests and gives 0.
    if (position >= static_cast<float>(limit)) {
        return limit;
    }
    return position > 0 ? static_cast<std::size_t>(position) : 0;
}

// The bins of a row from `first` to `last` inclusive, as far as it has them.
struct BinRange {
    // With 10 bins, 3 to 5 gives begin 3 and end 6, while 12 to 14 gives 10 and 10, an empty
    // range. The member begin must stay declared ahead of end, whose initialiser reads it.
    BinRange(float first, float last, std::size_t numBins)
        : begin(indexWithin(first, numBins)),
          end(std::max(begin, indexWithin(last + 1, numBins))) {}

    std::span<float> of(float* row) const { return {row + begin, end - begin}; }

    std::size_t begin;
    std::size_t end;
};

float squareSum(std::span<const float> weights) {
    return powerSum(weights.data(), weights.size(), 2);
}

void divideBy(std::span<float> weights, float divisor) {
    for (float& weight : weights) {
        // A row without weight stays at zero instead of turning into NaN.
        weight = divisor > 0 ? weight / divisor : 0;
    }
}

// Zeroes the row of each band, and calls markBand(row, first bin, last bin).
template <typename MarkBand>
void forEachBarkBand(float* const* kernel, std::size_t cols, std::uint32_t rate, float binWidth,
                     float& minF, float& maxF, MarkBand markBand) {
    // The caller's limits are narrowed even if an exception follows. The negated comparison also
    // rejects NaN.
    maxF = std::min(maxF, nyquistOf(rate));
    minF = std::max(minF, 0.0F);
    if (!(minF < maxF)) {
        throw InvalidArgument("invalid min/max frequencies in bark kernel");
    }
    const std::size_t lowest = barkBandBelow(minF);
    const std::size_t rows = numBarkBands(rate, minF, maxF);
    if (rows == 0) {
        throw InvalidArgument("zero bands in bark kernel");
    }
    zeroMatrix(kernel, rows, cols);
    for (std::size_t row = 0; row < rows; ++row) {
        // The outer bands are cut to the requested range. From 250 to 450 Hz the lowest band is 2
        // and there are three rows: 250 to 300, 300 to 400 and 400 to 450. The last bin is
        // inclusive, so neighbouring bands share the bin at their common edge.
        const float from = std::max(kBarkEdgesHz[lowest + row], minF);
        const float to = std::min(kBarkEdgesHz[lowest + row + 1], maxF);
        markBand(kernel[row], std::round(from / binWidth), std::round(to / binWidth));
    }
}

// The frequencies of the bins of a spectrum that runs from DC to Nyquist.
class BinScale {
public:
    // The bins include both DC and Nyquist, hence n / 2 + 1 of them for an FFT of n. 513 bins give
    // a size of 1024, and at 48000 Hz bin 1 lies at 46.875 Hz.
    BinScale(std::size_t numBins, std::uint32_t rate)
        : numBins_(numBins),
          fftSize_(2 * static_cast<float>(numBins) - 2),
          rate_(static_cast<float>(rate)) {}

    float hertz(std::size_t bin) const { return static_cast<float>(bin) * rate_ / fftSize_; }

    BinRange covering(float lowHz, float highHz) const {
        return {std::floor(lowHz * fftSize_ / rate_), std::ceil(highHz * fftSize_ / rate_),
                numBins_};
    }

private:
    std::size_t numBins_;
    float fftSize_;
    float rate_;
};

std::span<float> drawTriangle(float* row, const BinScale& scale, float lower, float centre,
                              float upper) {
    const BinRange bins = scale.covering(lower, upper);
    for (std::size_t bin = bins.begin; bin < bins.end; ++bin) {
        const float hertz = scale.hertz(bin);
        // Edges of 100, 200 and 300 Hz give 0.5 at 150 Hz, 1 at 200 and 0.5 at 250. Bins that the
        // rounding outwards took in beyond an edge come out negative and are set to 0 below, as is
        // a NaN from a side of no width.
        const float weight = hertz >= centre ? (upper - hertz) / (upper - centre)
                                             : (hertz - lower) / (centre - lower);
        row[bin] = weight > 0 ? weight : 0;
    }
    return bins.of(row);
}

std::span<float> drawGaussian(float* row, const BinScale& scale, float centre, float deviation) {
    const float reach = kGaussianReach * std::abs(deviation);
    const BinRange bins = scale.covering(centre - reach, centre + reach);
    for (std::size_t bin = bins.begin; bin < bins.end; ++bin) {
        const float x = (centre - scale.hertz(bin)) / deviation;
        row[bin] = platform::exp(-0.5F * x * x);
    }
    return bins.of(row);
}

}  // namespace

// An edge counts as the top of the band beneath it: 250 Hz gives band 2, but exactly 200 Hz gives
// band 1. Anything up to 20 Hz gives 0.
std::size_t barkBandBelow(float frequency) {
    const auto below = std::ranges::count_if(kBarkEdgesHz, [=](float e) { return e < frequency; });
    return below == 0 ? 0 : static_cast<std::size_t>(below - 1);
}

// This is an exclusive end, and an edge counts as reached: 450 Hz and exactly 400 Hz both give 5.
// The cap of 24 keeps the upper edge of the last band inside the table.
std::size_t barkBandAbove(float frequency) {
    const auto reached =
        std::ranges::count_if(kBarkEdgesHz, [=](float e) { return e <= frequency; });
    return std::min(static_cast<std::size_t>(reached), kBarkEdgesHz.size() - 1);
}

std::size_t numBarkBands(std::uint32_t rate, float minF, float maxF) {
    const std::size_t above = barkBandAbove(std::min(maxF, nyquistOf(rate)));
    // The min keeps the unsigned subtraction from wrapping when the range lies above Nyquist or is
    // reversed.
    return above - std::min(above, barkBandBelow(minF));
}

void barkKernel(float* const* kernel, std::uint32_t rate, std::size_t numBins,
                std::uint32_t normalisation, float& minF, float& maxF) {
    const auto markBand = [=](float* row, float first, float last) {
        const std::span<float> band = BinRange(first, last, numBins).of(row);
        // The sum of ones and the sum of their squares are both their number.
        const bool divided =
            normalisation == kBarkDivideBySum || normalisation == kBarkDivideByPowerSum;
        // Bins 2 to 4 get a third each. An empty band makes the quotient infinite, but then there
        // is no element to write it to.
        std::ranges::fill(band, divided ? 1 / static_cast<float>(band.size()) : 1);
    };
    const float binWidth = nyquistOf(rate) / static_cast<float>(numBins);
    forEachBarkBand(kernel, numBins, rate, binWidth, minF, maxF, markBand);
}

void barkKernelPacked(float* const* kernel, std::uint32_t rate, std::size_t n,
                      std::uint32_t /*normalisation*/, float& minF, float& maxF) {
    const auto markBand = [nyquistBin = n / 2](float* row, float first, float last) {
        // A row of fewer than two floats has no slot for Nyquist.
        if (nyquistBin == 0) {
            return;
        }
        row[0] = first == 0 ? 1 : 0;
        row[1] = last >= static_cast<float>(nyquistBin) ? 1 : 0;
        // DC and Nyquist were set above, so the pairs start at bin 1. Bin b takes floats 2b and 2b
        // + 1: with n = 16, bins 2 to 4 set floats 4 to 9.
        const BinRange bins(std::max(first, 1.0F), last, nyquistBin);
        std::fill(row + 2 * bins.begin, row + 2 * bins.end, 1.0F);
    };
    const float binWidth = static_cast<float>(rate) / static_cast<float>(n);
    forEachBarkBand(kernel, n, rate, binWidth, minF, maxF, markBand);
}

void chromaKernel(float* const* kernel, std::size_t numFilters, std::size_t numBins,
                  std::uint32_t rate, float minFreq, std::size_t binsPerOctave, float widthFactor) {
    const BinScale scale(numBins, rate);
    const auto perOctave = static_cast<float>(binsPerOctave);
    const float ratio = platform::pow(2.0F, 1 / perOctave);
    zeroMatrix(kernel, numFilters, numBins);
    for (std::size_t i = 0; i < numFilters; ++i) {
        const float centre =
            minFreq * platform::exp(static_cast<float>(i) * kLn2<float> / perOctave);
        // The width is the distance to the next filter's centre, but at least one bin, since low
        // filters would otherwise fall between bins. At 12 to the octave from 110 Hz, filter 12 is
        // centred on 220 Hz and about 13 Hz wide.
        const float width = std::max((ratio - 1) * centre, scale.hertz(1));
        const std::span<float> weights =
            drawGaussian(kernel[i], scale, centre, widthFactor * width);
        // Doubling the energy makes the squares of each row that has any weight sum to one half.
        const float energy = 2 * squareSum(weights);
        for (float& weight : weights) {
            weight = energy > 0 ? weight * (1 / std::sqrt(energy)) : 0;
        }
    }
}

void melKernel(float* const* kernel, std::size_t numFilters, std::size_t numBins,
               std::uint32_t rate, float minF, float maxF, std::uint32_t normalisation,
               float width) {
    const BinScale scale(numBins, rate);
    const float lowestMel = hzToMel(minF);
    // Filter i uses edges i, i + 1 and i + 2, so n filters need n + 2 edges and n + 1 steps. Three
    // filters split the mel range into quarters.
    const float step = (hzToMel(maxF) - lowestMel) / static_cast<float>(numFilters + 1);
    const auto edge = [=](std::size_t i) {
        return melToHz(lowestMel + static_cast<float>(i) * step);
    };
    zeroMatrix(kernel, numFilters, numBins);
    for (std::size_t i = 0; i < numFilters; ++i) {
        const float centre = edge(i + 1);
        const auto widened = [=](float hertz) {
            // A width of 2 moves both feet twice as far from the centre. A width of 1 skips the
            // arithmetic, so rounding can't shift the feet off the neighbours' centres.
            return width == 1 ? hertz : (hertz - centre) * width + centre;
        };
        const std::span<float> weights =
            drawTriangle(kernel[i], scale, widened(edge(i)), centre, widened(edge(i + 2)));
        if (normalisation == kMelDivideByPowerSum) {
            divideBy(weights, squareSum(weights));
        } else if (normalisation == kMelDivideByMax && !weights.empty()) {
            // The maximum of an empty range is undefined, hence the check for weights above.
            divideBy(weights, std::ranges::max(weights));
        }
    }
}

}  // namespace audizzle
