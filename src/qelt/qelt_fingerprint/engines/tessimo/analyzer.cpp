#include "qelt/qelt_fingerprint/engines/tessimo/analyzer.h"

#include <algorithm>
#include <array>

#include "qelt/qelt_fingerprint/engines/tessimo/shares.h"

namespace zpsdk::tessimo {

TessimoAnalyzer::TessimoAnalyzer(const TessimoConfig& config)
    : config_(config),
      binWidthHz_(config.sampleRate / static_cast<float>(2 * config.frameSamples())),
      equalizer_(config.frameSamples(), config.histogramBinCount),
      samples_(config.halfDctMode ? config.frameSamples() : 0),
      spectrum_(config.halfDctMode ? config.frameSamples() / 2 : config.frameSamples()),
      dct_(platform::makeDct(spectrum_.size())),
      dctWork_(platform::ippsDCTFwdGetBufSize_32f(*dct_)),
      framesToSkip_(config.frameOffset),
      values_(config.bandList.size() / 2 * 2) {}

void TessimoAnalyzer::reset() {
    records_.clear();
    framesToSkip_ = config_.frameOffset;
    valuesReady_ = false;
}

void TessimoAnalyzer::processFrame(FramePieces frame) {
    if (framesToSkip_ > 0) {
        --framesToSkip_;
        return;
    }
    if (isComplete()) {
        return;
    }
    if (config_.halfDctMode) {
        equalizer_.equalize(frame, samples_);
        halveRate(samples_, spectrum_);
        transform(spectrum_);
        liftTopBands(spectrum_, binWidthHz_);
    } else {
        equalizer_.equalize(frame, spectrum_);
        transform(spectrum_);
    }
    records_.push_back(measureBands(spectrum_, binWidthHz_, config_.bandList));
    valuesReady_ = false;
}

std::span<const std::uint16_t> TessimoAnalyzer::values() {
    if (!valuesReady_ && hasMinimum()) {
        const std::size_t bands = values_.size() / 2;
        const std::span energy = std::span(values_).first(bands);
        shareOutEnergy(records_, config_.scalingFactor, energy);
        shareOutVariation(records_, config_.scalingFactor, std::span(values_).last(bands));
        valuesReady_ = std::ranges::any_of(energy, [](std::uint16_t share) { return share != 0; });
    }
    return std::span(values_).first(valuesReady_ ? values_.size() : 0);
}

// Every frame is filtered on its own, with silence before it and after it.
void TessimoAnalyzer::halveRate(std::span<const float> samples, std::span<float> halved) {
    constexpr std::array<float, 32> kSilence{};  // more than the filter's delay
    decimator_.reset();
    const std::size_t produced = decimator_.process(samples, halved).produced;
    decimator_.process(kSilence, halved.subspan(produced));
}

void TessimoAnalyzer::transform(std::span<float> samples) {
    platform::ippsDCTFwd_32f_I(samples, *dct_, dctWork_);
}

}  // namespace zpsdk::tessimo
