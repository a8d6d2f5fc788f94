/*
 * Turns each frame into a spectrum, reduces that to one record of band levels, and keeps the
 * records until values are asked for. A frame is equalised, optionally halved in rate, and put
 * through a DCT in place. The energy and variation shares are computed on demand from all records
 * and cached until another frame arrives.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/analyzer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "qelt/qelt_fingerprint/engines/tessimo/shares.h"

namespace zpsdk::tessimo {
namespace {

// Every frame is filtered on its own, with silence before it and after it.
void halveRate(TessimoResampler& decimator, std::span<const float> samples,
               std::span<float> halved) {
    constexpr std::array<float, 32> kSilence{};  // more than the filter's delay
    tessimo_resampler_reset(decimator);
    // The filter's delay holds back the end of the frame. The silence fed in next pushes it out
    // into what is left of `halved`.
    const std::size_t produced = tessimo_resampler_process(decimator, samples, halved).produced;
    tessimo_resampler_process(decimator, kSilence, halved.subspan(produced));
}

void makeSpectrum(TessimoAnalyzer& analyzer, FramePieces frame) {
    if (analyzer.config.halfDctMode) {
        // The equalised frame needs a buffer of its own here, as it is twice as long as the
        // spectrum.
        analyzer.equalizer.equalize(frame, analyzer.samples);
        halveRate(analyzer.decimator, analyzer.samples, analyzer.spectrum);
        platform::ippsDCTFwd_32f_I(analyzer.spectrum, *analyzer.dct, analyzer.dctWork);
        liftTopBands(analyzer.spectrum, analyzer.binWidthHz);
    } else {
        analyzer.equalizer.equalize(frame, analyzer.spectrum);
        platform::ippsDCTFwd_32f_I(analyzer.spectrum, *analyzer.dct, analyzer.dctWork);
    }
}

}  // namespace

TessimoAnalyzer tessimo_analyzer_create(const TessimoConfig& config) {
    const std::size_t frameSamples = config.frameSamples();
    // Halving the rate also halves the number of bins, so a bin is equally wide in both modes.
    // With the defaults that is 11025 / 65536, or about 0.168 Hz.
    const std::size_t bins = config.halfDctMode ? frameSamples / 2 : frameSamples;
    platform::DctPtr dct = platform::makeDct(bins);
    // The size is read before the DCT is moved into the result.
    const std::size_t workBytes = platform::ippsDCTFwdGetBufSize_32f(*dct);
    return {
        .config = config,
        .binWidthHz = config.sampleRate / static_cast<float>(2 * frameSamples),
        .equalizer = HistogramEqualizer(frameSamples, config.histogramBinCount),
        .decimator = tessimo_resampler_create({1, 2}),
        .samples = platform::AlignedVector<float>(config.halfDctMode ? frameSamples : 0),
        .spectrum = platform::AlignedVector<float>(bins),
        .dct = std::move(dct),
        .dctWork = platform::AlignedVector<std::uint8_t>(workBytes),
        .framesToSkip = config.frameOffset,
        .records = {},
        .values = std::vector<std::uint16_t>(config.bandList.size() / 2 * 2),
    };
}

// The old values stay in their buffer, but clearing the flag hides them until they are computed
// anew.
void tessimo_analyzer_reset(TessimoAnalyzer& analyzer) {
    analyzer.records.clear();
    analyzer.framesToSkip = analyzer.config.frameOffset;
    analyzer.valuesReady = false;
}

void tessimo_analyzer_process_frame(TessimoAnalyzer& analyzer, FramePieces frame) {
    // Skipped frames leave no record, so they count towards neither the minimum nor the limit.
    if (analyzer.framesToSkip > 0) {
        --analyzer.framesToSkip;
        return;
    }
    if (tessimo_analyzer_is_complete(analyzer)) {
        return;
    }
    makeSpectrum(analyzer, frame);
    analyzer.records.push_back(
        measureBands(analyzer.spectrum, analyzer.binWidthHz, analyzer.config.bandList));
    // This comes after the record is stored. If storing it throws, the records are as before and
    // the cached values still match them.
    analyzer.valuesReady = false;
}

std::size_t tessimo_analyzer_frame_count(const TessimoAnalyzer& analyzer) {
    return analyzer.records.size();
}

bool tessimo_analyzer_has_minimum(const TessimoAnalyzer& analyzer) {
    return analyzer.records.size() >= analyzer.config.minFrameCount;
}

bool tessimo_analyzer_is_complete(const TessimoAnalyzer& analyzer) {
    return analyzer.config.frameCount != 0 && analyzer.records.size() >= analyzer.config.frameCount;
}

std::size_t tessimo_analyzer_values_size(const TessimoAnalyzer& analyzer) {
    return std::span(analyzer.values).size_bytes();
}

// The result is a view of the analyzer's own buffer, which a later computation overwrites. The
// shares are worked out at most once per added frame when there is energy. Without any, the flag
// stays false, the result is empty, and the next call tries again.
std::span<const std::uint16_t> tessimo_analyzer_get_values(TessimoAnalyzer& analyzer) {
    const std::span values(analyzer.values);
    if (!analyzer.valuesReady && tessimo_analyzer_has_minimum(analyzer)) {
        const std::size_t bands = values.size() / 2;
        const std::span energy = values.first(bands);
        shareOutEnergy(analyzer.records, analyzer.config.scalingFactor, energy);
        shareOutVariation(analyzer.records, analyzer.config.scalingFactor, values.last(bands));
        analyzer.valuesReady =
            std::ranges::any_of(energy, [](std::uint16_t share) { return share != 0; });
    }
    return values.first(analyzer.valuesReady ? values.size() : 0);
}

}  // namespace zpsdk::tessimo
