#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_autocorr_peaks_module.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"
#include "qelt/qelt_fingerprint/audizzle/spectrum.h"
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_window_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {
namespace {

// A frequency of 0 has no period, so it stands for this one, which is longer than any frame.
constexpr float kLongestLag = 0x1p24F;

const AutocorrPeaksSettings& validated(const AutocorrPeaksSettings& settings) {
    const std::uint32_t nyquistHz = settings.min_sample_rate / 2;
    const bool valid =
        settings.num_peaks > 0 && settings.min_freq >= 0 && settings.min_freq < settings.max_freq &&
        settings.max_freq <= static_cast<float>(nyquistHz) && settings.frame_length >= 2;
    if (!valid) {
        throw CModuleConstructorError(ESGStatus::invalidArgument);
    }
    return settings;
}

}  // namespace

CAutocorrPeaksModule::CAutocorrPeaksModule(const AutocorrPeaksSettings& settings) try
    : CChannelwiseModule({.name = "autocorr_peaks",
                          .onlyFrontChannels = settings.only_front_channels,
                          .unreadOutput = UnreadOutput::refused,
                          .releaseNeedsOutput = true},
                         inputOf(settings, ESGInputDomain::fourier, settings.channel_mask,
                                 settings.frame_length, settings.frame_length / 2)),
      settings_(validated(settings)),
      fft_(settings.frame_length, audizzle::kFftUnscaled),
      squared_(settings.frame_length),
      correlation_(settings.frame_length),
      normaliser_(settings.norm_autocorr != 0 ? lagCount() : 0) {
    candidates_.reserve(lagCount());
    metaData().setInt("num_peaks", settings.num_peaks);
    metaData().setInt("norm_autocorr", settings.norm_autocorr);
    metaData().setFloat("min_freq", settings.min_freq);
    metaData().setFloat("max_freq", settings.max_freq);
    metaData().setBool("only_front_channels", settings.only_front_channels);
    metaData().setFloat("octave_cost", settings.octave_cost);
} catch (const std::bad_alloc&) {
    throw CModuleConstructorError(ESGStatus::allocationFailure);
}

ESGStatus CAutocorrPeaksModule::prepare(const StreamSpec& stream) {
    rate_ = static_cast<float>(stream.sampleRate);
    const auto lagOf = [this](float hertz) {
        return hertz > 0 ? std::min(rate_ / hertz, kLongestLag) : kLongestLag;
    };
    minLag_ = static_cast<std::size_t>(std::floor(lagOf(settings_.max_freq)));
    maxLag_ = static_cast<std::size_t>(std::ceil(lagOf(settings_.min_freq)));
    if (!normaliser_.empty()) {
        prepareNormaliser(stream);
    }
    shapeFrames(2 * static_cast<std::size_t>(settings_.num_peaks));
    return ESGStatus::success;
}

void CAutocorrPeaksModule::analyseChannel(std::size_t /*row*/, const float* spectrum,
                                          std::span<float> peaks) {
    autocorrelate(fft_, spectrum);
    audizzle::multiply(correlation_.data(), normaliser_.data(), normaliser_.size());
    findCandidates();
    std::ranges::fill(peaks, 0.0F);
    pickPeaks(peaks.first(peaks.size() / 2), peaks.last(peaks.size() / 2));
}

// The window makes long lags weaker, by as much as its own autocorrelation falls.
void CAutocorrPeaksModule::prepareNormaliser(const StreamSpec& stream) {
    audizzle::Array window =
        stream.windowType == ESGWindowType::none
            ? audizzle::Array(lagCount(), 1)
            : makeWindow(stream.windowType, stream.windowParameter, lagCount());
    window.resize(settings_.frame_length);

    const audizzle::FFT fft(window.size(), audizzle::kFftScaleBoth);
    fft.forward(window.data(), window.data());
    autocorrelate(fft, window.data());
    const auto length = static_cast<float>(window.size());
    for (std::size_t lag = 0; lag < lagCount(); ++lag) {
        const float value = correlation_[lag];
        normaliser_[lag] = value > std::numeric_limits<float>::min() ? 1 / (length * value) : 0;
    }
}

void CAutocorrPeaksModule::autocorrelate(const audizzle::FFT& fft, const float* spectrum) {
    audizzle::crossSpectrum(squared_.data(), spectrum, spectrum, squared_.size());
    fft.inverse(correlation_.data(), squared_.data());
}

void CAutocorrPeaksModule::findCandidates() {
    candidates_.clear();
    const std::size_t lastLag = std::min(maxLag_, lagCount() - 2);
    for (std::size_t lag = std::max<std::size_t>(minLag_, 1); lag <= lastLag; ++lag) {
        const float value = correlation_[lag];
        if (value > correlation_[lag - 1] && value > correlation_[lag + 1] && value > 0) {
            const float share = static_cast<float>(lag) / static_cast<float>(maxLag_);
            const float octaves = platform::log(share) / audizzle::kLn2<float>;
            candidates_.push_back({lag, value - settings_.octave_cost * octaves});
        }
    }
}

// A parabola through three lags places each peak, which then hides those within the shortest
// period. The picking ends at a best candidate that has no such vertex.
void CAutocorrPeaksModule::pickPeaks(std::span<float> strengths, std::span<float> frequencies) {
    for (std::size_t picked = 0; picked < strengths.size() && !candidates_.empty(); ++picked) {
        const std::size_t lag = std::ranges::max(candidates_, {}, &Candidate::merit).lag;
        const float before = correlation_[lag - 1];
        const float top = correlation_[lag];
        const float after = correlation_[lag + 1];
        const float slope = (after - before) * 0.5F;
        const float curvature = after - 2 * top + before;
        const float offset = -(slope / curvature);
        if (!(curvature <= 0 && std::abs(offset) <= 1)) {
            return;
        }
        strengths[picked] = slope * 0.5F * offset + top;
        frequencies[picked] = rate_ / (static_cast<float>(lag) + offset);
        std::erase_if(candidates_, [&](const Candidate& other) {
            return other.lag + minLag_ > lag && other.lag < lag + minLag_;
        });
    }
}

}  // namespace vovezove
