/*
 * Adds up the power of a spectrum in adjoining bands and scales each sum. prepare() turns the
 * frequency settings into a list of edges, one per band, and analyseChannel() walks that list for
 * each frame. An edge can fall inside a bin, whose energy is then shared between the bands on
 * either side.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_spectra_envelope_module.h"

#include <algorithm>
#include <cmath>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {
namespace {

// The edges above the first lie a whole number of bands from this frequency.
constexpr float kGridOriginHz = 1000;

// Beyond this, single precision can no longer count the bands.
constexpr float kMaxBands = 0x1p24F;

float octavesOf(float ratio) {
    return platform::log(ratio) / audizzle::kLn2<float>;
}

// Of the bins between the two, both left out.
float energyBetween(const float* power, std::size_t below, std::size_t above) {
    // Bins 5 and 8 give the sum of bins 6 and 7. The max keeps the unsigned count at 0 when both
    // are the same bin, where it would otherwise wrap round.
    return audizzle::sum(power + below + 1, std::max(above, below + 1) - (below + 1));
}

}  // namespace

CSpectraEnvelopeModule::CSpectraEnvelopeModule(const SpectraEnvelopeSettings& settings)
    : CChannelwiseModule({.name = "spectra_envelope"}, powerSpectrumInput(settings)),
      settings_(settings) {
    metaData().setInt("fft_size", low32(settings.fft_size));
    metaData().setFloat("min_freq", settings.min_freq);
    metaData().setFloat("max_freq", settings.max_freq);
    metaData().setFloat("resolution_exponent", settings.resolution_exponent);
    metaData().setFloat("scale_factor", settings.scale_factor);
}

ESGStatus CSpectraEnvelopeModule::prepare(const StreamSpec& stream) {
    if (!isStreamCompatible(stream, *getInputSpec())) {
        return ESGStatus::incompatibleStream;
    }
    const std::uint32_t wholeNyquistHz = stream.sampleRate / 2;
    const auto nyquistHz = static_cast<float>(wholeNyquistHz);
    // The limit is tested first, so no edges are placed for a range that reaches half the sample
    // rate.
    if (settings_.max_freq >= nyquistHz ||
        !placeEdges(nyquistHz / static_cast<float>(stream.length))) {
        return ESGStatus::frequencyRangeRefused;
    }
    shapeFrames(edges_.size());
    setFramePeriod(spectrumPeriod(settings_, stream.sampleRate));
    metaData().setInt("num_channels", low32(channels().size()));
    metaData().setInt("num_bands", low32(edges_.size()));
    return ESGStatus::success;
}

void CSpectraEnvelopeModule::analyseChannel(std::size_t /*row*/, const float* power,
                                            std::span<float> energies) {
    for (std::size_t band = 0; band < edges_.size(); ++band) {
        const Edge& lower = edges_[band];
        float energy = lower.share * power[lower.bin];
        if (band + 1 < edges_.size()) {
            const Edge& upper = edges_[band + 1];
            energy += energyBetween(power, lower.bin, upper.bin);
            energy += (1 - upper.share) * power[upper.bin];
        } else {
            // The last band has no upper edge. The length is one past the last bin, so that bin is
            // counted too.
            energy += energyBetween(power, lower.bin, getInputSpec()->length);
        }
        energies[band] = energy * settings_.scale_factor;
    }
}

// False unless every band gets its edge.
bool CSpectraEnvelopeModule::placeEdges(float binWidthHz) {
    const float bandOctaves = platform::pow(2.0F, settings_.resolution_exponent);
    // By default, 125 to 8000 Hz is 6 octaves, or 12 half-octave bands. The 2 adds the band below
    // min_freq and the one above max_freq, which makes 14.
    const float bands =
        std::ceil(octavesOf(settings_.max_freq / settings_.min_freq) / bandOctaves) + 2;
    // Written so that NaN fails as well. The count is converted to an integer below, which needs a
    // value in range.
    if (!(bands >= 1 && bands <= kMaxBands)) {
        return false;
    }
    edges_.assign(1, {.bin = 0, .share = 1});
    // The grid step nearest to min_freq: 125 Hz lies 3 octaves below 1000 Hz, so step -6. The
    // first edge stays at min_freq itself, and the next is on the grid at 1000 * 2^-2.5, about 177
    // Hz.
    float step = std::round(octavesOf(settings_.min_freq * (1 / kGridOriginHz)) / bandOctaves);
    float hertz = settings_.min_freq;
    while (edges_.size() < static_cast<std::size_t>(bands)) {
        // A min_freq off the grid can leave too few edges. From 110 to 8000 Hz the count is 15,
        // but the fifteenth edge would be at about 11314 Hz, so the range is refused.
        if (hertz > settings_.max_freq || !addEdge(hertz / binWidthHz)) {
            return false;
        }
        step += 1;
        hertz = kGridOriginHz * platform::pow(2.0F, step * bandOctaves);
    }
    return true;
}

// A bin reaches half a bin to either side of its number. False for a place outside the spectrum.
bool CSpectraEnvelopeModule::addEdge(float position) {
    const float above = std::ceil(position);
    const bool inBinAbove = above - position <= 0.5F;
    const float bin = inBinAbove ? above : std::floor(position);
    // Keeps the bin a valid index for analyseChannel(). NaN fails here too.
    if (!(bin >= 0 && bin < static_cast<float>(getInputSpec()->length))) {
        return false;
    }
    // The share is the part of the bin above the edge. Position 5.81 falls in bin 6, which ends at
    // 6.5, and gives 0.69. Position 6.19 is in the same bin and gives 0.31.
    const float share = inBinAbove ? bin + 0.5F - position : 0.5F - position + bin;
    edges_.push_back({static_cast<std::size_t>(bin), share});
    return true;
}

}  // namespace vovezove
