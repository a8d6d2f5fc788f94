/*
 * Measures how level the power is within each band of a spectrum. prepare() lays the bands out on
 * a logarithmic or a linear scale, and both ways go through addBand(), which checks a band against
 * the spectrum and chooses how its bins are grouped. For each frame, analyseChannel() takes the
 * values of one band at a time and reduces them to a single ratio. Wide bands are averaged in
 * groups first, in a buffer that all bands and channels share.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_spectra_flatness_module.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {
namespace {

// A logarithmic band overlaps each of its neighbours.
constexpr float kLowerEdgeFactor = 0.95F;
constexpr float kUpperEdgeFactor = 1.05F;

// From this band on bins are averaged in pairs, and the groups double in size at regular steps.
constexpr std::size_t kFirstGroupedBand = 8;
constexpr std::size_t kBandsPerDoubling = 4;

// Further than any spectrum reaches.
constexpr unsigned kBinBits = 30;

// Bands 0 to 7 give 1, bands 8 to 11 give 2, bands 12 to 15 give 4, and so on. The cap keeps the
// shift within the width of the type.
std::size_t groupSizeOf(std::size_t band) {
    if (band < kFirstGroupedBand) {
        return 1;
    }
    const std::size_t doublings = (band - kFirstGroupedBand) / kBandsPerDoubling + 1;
    return std::size_t{1} << std::min<std::size_t>(doublings, kBinBits);
}

// Rounds down. What is negative or no number gives bin 0.
std::size_t binAt(float position) {
    // The limit comes before the conversion, because converting a float that the integer type
    // can't hold is undefined. Infinity gives 2^30, which the range checks can then refuse.
    return position > 0 ? static_cast<std::size_t>(std::min<float>(position, 1U << kBinBits)) : 0;
}

float flatnessOf(std::span<const float> values) {
    const float arithmetic = audizzle::mean(values.data(), values.size());
    const float geometric = audizzle::geometricMean(values.data(), values.size());
    // Values of 1 and 4 have means of 2.5 and 2, so a flatness of 0.8. The first test keeps
    // rounding from giving more than 1, and the second avoids 0 / 0 in silence.
    const bool level = arithmetic <= geometric || arithmetic < std::numeric_limits<float>::min();
    return level ? 1 : geometric / arithmetic;
}

}  // namespace

CSpectraFlatnessModule::CSpectraFlatnessModule(const SpectraFlatnessSettings& settings)
    : CChannelwiseModule(
          {.name = "spectra_flatness", .onlyFrontChannels = settings.only_front_channels},
          powerSpectrumInput(settings)),
      settings_(settings) {
    metaData().setInt("fft_size", low32(settings.fft_size));
    metaData().setInt("log_scaling", settings.log_scaling);
    metaData().setFloat("min_freq", settings.min_freq);
    metaData().setFloat("max_freq", settings.max_freq);
    metaData().setFloat("resolution", settings.resolution);
    metaData().setBool("only_front_channels", settings.only_front_channels);
}

ESGStatus CSpectraFlatnessModule::prepare(const StreamSpec& stream) {
    if (!isStreamCompatible(stream, *getInputSpec())) {
        return ESGStatus::incompatibleStream;
    }
    // Must come before the bands are placed: the linear layout divides by this number, and the
    // search for the largest band below needs at least one.
    if (settings_.num_bands == 0) {
        return ESGStatus::invalidArgument;
    }
    // addBand() takes the number of bands so far as the index of the next, so bands left from an
    // earlier stream would upset both the count and the grouping.
    bands_.clear();
    const auto rate = static_cast<float>(stream.sampleRate);
    const ESGStatus placed =
        settings_.log_scaling == 1 ? placeLogarithmicBands(rate) : placeLinearBands(rate);
    if (placed != ESGStatus::success) {
        return placed;
    }
    // Room for the band with the most groups, since valuesOf() writes the means of one band over
    // those of another.
    groupMeans_.resize(std::ranges::max(bands_, {}, &Band::groups).groups);

    shapeFrames(bands_.size());
    setFramePeriod(spectrumPeriod(settings_, stream.sampleRate));
    metaData().setInt("num_channels", low32(channels().size()));
    metaData().setInt("num_bands", low32(bands_.size()));
    return ESGStatus::success;
}

void CSpectraFlatnessModule::analyseChannel(std::size_t /*row*/, const float* power,
                                            std::span<float> flatness) {
    // The values are used up before the next band is read, which matters because valuesOf() may
    // return a view of the shared buffer.
    std::ranges::transform(bands_, flatness.begin(),
                           [&](const Band& band) { return flatnessOf(valuesOf(band, power)); });
}

// By default at 44100 Hz, the first band runs from 125 to about 177 Hz. Widened to 118.75 and
// 185.6 Hz, it takes bins 6 to 9. The second takes bins 8 to 12, so the two have bins 8 and 9 in
// common.
ESGStatus CSpectraFlatnessModule::placeLogarithmicBands(float rate) {
    const float ratio = platform::pow(2.0F, 1 / settings_.resolution);
    const float binHz = rate / static_cast<float>(settings_.fft_size);
    const auto nearestBin = [binHz](float hertz) { return binAt(hertz / binHz + 0.5F); };
    float lowerHz = settings_.min_freq;
    ESGStatus status = ESGStatus::success;
    while (status == ESGStatus::success && bands_.size() < settings_.num_bands) {
        const float upperHz = ratio * lowerHz;
        status =
            addBand(nearestBin(lowerHz * kLowerEdgeFactor), nearestBin(upperHz * kUpperEdgeFactor));
        // Goes on from the edge before widening, so that the overlap doesn't build up from band to
        // band.
        lowerHz = upperHz;
    }
    return status;
}

ESGStatus CSpectraFlatnessModule::placeLinearBands(float rate) {
    const auto fftSize = static_cast<float>(settings_.fft_size);
    const std::size_t minBin = binAt(settings_.min_freq * fftSize / rate);
    const std::size_t maxBin = binAt(settings_.max_freq * fftSize / rate);
    if (maxBin > getInputSpec()->length) {
        return ESGStatus::frequencyRangeRefused;
    }
    // The comparison keeps the unsigned difference from wrapping round. With the default
    // frequencies at 44100 Hz, bins 5 and 371 give (371 - 5) / 12 = 30 bins to a band. The last
    // band ends at bin 364, and the remainder is left out.
    const std::size_t width = maxBin < minBin ? 0 : (maxBin - minBin) / settings_.num_bands;
    ESGStatus status = width == 0 ? ESGStatus::invalidArgument : ESGStatus::success;
    while (status == ESGStatus::success && bands_.size() < settings_.num_bands) {
        const std::size_t firstBin = minBin + bands_.size() * width;
        // Both ends are inclusive, hence the - 1. A width of 1 makes them equal, which addBand()
        // refuses.
        status = addBand(firstBin, firstBin + width - 1);
    }
    return status;
}

// The number of groups is rounded, so the last may end before the band's last bin, or after it.
ESGStatus CSpectraFlatnessModule::addBand(std::size_t firstBin, std::size_t lastBin) {
    if (lastBin <= firstBin) {
        return ESGStatus::invalidArgument;
    }
    const std::size_t groupSize = settings_.log_scaling == 0 ? 1 : groupSizeOf(bands_.size());
    // Rounds to the nearest whole number of groups. Bins 88 to 138 are 51 bins, so in pairs they
    // give (51 + 1) / 2 = 26 groups, and the last pair takes in bin 139.
    const std::size_t groups = (lastBin - firstBin + 1 + groupSize / 2) / groupSize;
    // Tests whichever end is further, that of the band or that of its groups, so valuesOf() can't
    // read past the spectrum.
    if (std::max(lastBin + 1, firstBin + groups * groupSize) > getInputSpec()->length) {
        return ESGStatus::frequencyRangeRefused;
    }
    bands_.push_back({firstBin, groupSize, groups});
    return ESGStatus::success;
}

std::span<const float> CSpectraFlatnessModule::valuesOf(const Band& band, const float* power) {
    const float* bins = power + band.firstBin;
    // Single bins need no averaging, so this is a view of the spectrum itself and leaves
    // groupMeans_ alone.
    if (band.groupSize == 1) {
        return {bins, band.groups};
    }
    for (std::size_t group = 0; group < band.groups; ++group) {
        groupMeans_[group] = audizzle::mean(bins + group * band.groupSize, band.groupSize);
    }
    return {groupMeans_.data(), band.groups};
}

}  // namespace vovezove
