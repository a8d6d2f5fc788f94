/*
 * Folds every spectrum into one octave of fine bins, then sums those bins into pitch classes once
 * the tuning of the music is known. The folded rows collect in untuned_, and heldFrames_ says how
 * many frames of it are in use. When the window is full, deliver takes one tuning from all the
 * held frames, writes and publishes a hop of them, and moves the rest to the front. A flush sends
 * what remains through the same path. The kernel and the rows depend on the stream, so prepare
 * must come before any analysis.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_chroma_module.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/audizzle/band_kernels.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_startup.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {
namespace {

constexpr float kLowestCentreHz = 48;
constexpr float kKernelWidthFactor = 0.5475F;

// The lowest centre is about a G, which lies this share of an octave above C.
constexpr float kOctavesAboveC = 0.5833333F;

// Counts where spectral peaks lie within their pitch class, in untuned bins from its start.
class TuningHistogram {
public:
    // The grid includes both ends of a pitch class, hence one point more than there are steps.
    // With 3 bins per class the points are 0.05 apart, from 0 to 3.
    explicit TuningHistogram(std::size_t binsPerChroma)
        : binsPerChroma_(static_cast<float>(binsPerChroma)) {
        for (std::size_t i = 0; i < grid_.size(); ++i) {
            grid_[i] = static_cast<float>(i) * (binsPerChroma_ / kSteps);
        }
    }

    // The peak must have two neighbours. A parabola through the three levels gives its true place.
    void addPeak(std::span<const float> untuned, std::size_t peak) {
        const auto decibels = [&](std::size_t bin) { return 20 * platform::log10(untuned[bin]); };
        const float before = decibels(peak - 1);
        const float top = decibels(peak);
        const float after = decibels(peak + 1);
        // The parabola's offset from the middle of the bin gets 0.5 added, so that it counts from
        // the bin's lower edge. Levels of -6, 0 and -2 dB give 0.25 + 0.5 = 0.75, towards the
        // louder neighbour.
        const float fraction = 0.5F * (before - after) / (before - 2 * top + after) + 0.5F;
        // Three equal levels divide 0 by 0. A NaN has no nearest grid point, so such a peak is not
        // counted.
        if (!std::isfinite(fraction)) {
            return;
        }
        const float bin = std::floor(static_cast<float>(peak) + fraction);
        // With 3 bins per class, peak 10 and a fraction of 0.75 give 1 + 0.75 = 1.75, which is
        // counted at grid point 35.
        const float deviation = std::fmod(bin, binsPerChroma_) + fraction;
        const auto distance = [deviation](float value) { return std::abs(value - deviation); };
        ++counts_[std::ranges::min_element(grid_, {}, distance) - grid_.begin()];
    }

    // A tie goes to the lowest place. Without any peaks all the counts are 0, and the tuning is 0.
    float mostCommon() const { return grid_[std::ranges::max_element(counts_) - counts_.begin()]; }

private:
    static constexpr std::size_t kSteps = 60;

    float binsPerChroma_;
    std::array<float, kSteps + 1> grid_{};
    std::array<std::size_t, kSteps + 1> counts_{};
};

// Before this the row starts at the lowest centre, near G. Twelve classes give 7 places, the
// semitones from C up to G. The remainder matters for a single class, where 1 place becomes 0.
void rotateToStartAtC(std::span<float> chroma) {
    const float places = std::round(static_cast<float>(chroma.size()) * kOctavesAboveC);
    audizzle::rotate(chroma.data(), chroma.size(),
                     static_cast<std::ptrdiff_t>(places) % std::ssize(chroma));
}

void normalise(std::span<float> chroma) {
    const float total = audizzle::sum(chroma.data(), chroma.size());
    // A total this small would divide by zero or blow up noise, so the row keeps its values.
    if (total > std::numeric_limits<float>::epsilon()) {
        audizzle::scale(chroma.data(), chroma.size(), 1 / total);
    }
}

}  // namespace

ESGStatus validateChromaSettings(const ChromaSettings& settings) {
    const bool valid = settings.chroma_dim != 0 && settings.bins_per_chroma != 0 &&
                       settings.tuning_window_hop != 0 &&
                       settings.tuning_window_hop <= settings.tuning_window_length;
    return valid ? ESGStatus::success : ESGStatus::invalidArgument;
}

CChromaModule::CChromaModule(const ChromaSettings& settings)
    : CFeatureModule({.name = "chromagram",
                      .minorVersion = 3,
                      .output = {.maxFramesPerOutput = settings.tuning_window_length}},
                     powerSpectrumInput(settings)),
      settings_(settings) {
    // The hop must be at least 1, or a full window would never shrink, and at most the window, or
    // deliver would read frames that are not held.
    if (validateChromaSettings(settings) != ESGStatus::success) {
        throw std::invalid_argument("invalid configuration for chroma module");
    }
    ensureSignalLibraryStarted();
    metaData().setInt("fft_size", low32(settings.fft_size));
    metaData().setInt("chroma_dim", low32(settings.chroma_dim));
    metaData().setInt("untuned_chroma_dim", low32(untunedBins()));
    metaData().setInt("tuning_window_length", low32(settings.tuning_window_length));
    metaData().setInt("tuning_window_hop", low32(settings.tuning_window_hop));
    metaData().setBool("use_power_spectrum", settings.use_power_spectrum);
    metaData().setBool("normalize_chroma", settings.normalize_chroma);
    peaks_.resize(untunedBins());
    // The buffer is needed only for taking square roots, since the block itself is const.
    magnitudes_.resize(settings.use_power_spectrum ? 0 : getInputSpec()->length);
}

ESGStatus CChromaModule::prepare(const StreamSpec& stream) {
    heldFrames_ = 0;
    const std::size_t numChannels = channelCount(stream.channelConfig);
    metaData().setInt("num_channels", low32(numChannels));

    const float span = static_cast<float>(stream.sampleRate) / (2 * kLowestCentreHz);
    // One filter for each untuned bin of each octave between the lowest centre and half the sample
    // rate. At 5512 Hz that is 5.84 octaves of 36 bins, rounded up to 211 filters. A rate of 96 Hz
    // or less leaves none.
    const float filters =
        std::ceil(static_cast<float>(untunedBins()) * platform::log(span) / audizzle::kLn2<float>);
    if (filters < 1) {
        return ESGStatus::frequencyRangeRefused;
    }
    audizzle::Matrix dense(static_cast<std::size_t>(filters), getInputSpec()->length);
    audizzle::chromaKernel(dense.data(), dense.rows(), dense.cols(), stream.sampleRate,
                           kLowestCentreHz, untunedBins(), kKernelWidthFactor);
    kernel_.setKernel(dense.data(), dense.rows(), dense.cols());

    logSpectrum_.resize(dense.rows());
    untuned_ = audizzle::Matrix(settings_.tuning_window_length * numChannels, untunedBins());
    shapeFrames(settings_.chroma_dim);
    return ESGStatus::success;
}

// Unreleased output is in the way only of the spectrum that fills the tuning window.
bool CChromaModule::canTakeBlock() const {
    return !hasOutput() || heldFrames_ + 1 < settings_.tuning_window_length;
}

void CChromaModule::analyse(ChannelBlock block) {
    // Rows run frame by frame, then channel by channel: in stereo, with 2 frames held, the next
    // spectrum fills rows 4 and 5.
    std::size_t row = heldFrames_ * channels().size();
    for (const std::size_t channel : channels()) {
        foldOctaves(block[channel], untuned_[row++]);
    }
    if (++heldFrames_ == settings_.tuning_window_length) {
        deliver(settings_.tuning_window_hop);
    }
}

ESGStatus CChromaModule::doFlush() {
    if (heldFrames_ == 0) {
        return ESGStatus::success;
    }
    // Delivering now would overwrite rows that are still to be read. The held frames stay, so the
    // flush can be repeated after the release.
    if (hasOutput()) {
        return ESGStatus::outputNotReleased;
    }
    deliver(heldFrames_);
    return ESGStatus::success;
}

void CChromaModule::foldOctaves(const float* power, std::span<float> untuned) {
    if (settings_.use_power_spectrum) {
        kernel_.multiply(logSpectrum_.data(), power);
    } else {
        audizzle::copy(magnitudes_.data(), power, magnitudes_.size());
        audizzle::power(magnitudes_.data(), magnitudes_.size(), 0.5F);
        kernel_.multiply(logSpectrum_.data(), magnitudes_.data());
    }
    // The row may still hold values from frames already delivered, and the loop below only adds.
    std::ranges::fill(untuned, 0.0F);
    // The last octave may be incomplete: 211 filters make five octaves of 36 and a rest of 31,
    // which the minimum keeps within the array.
    for (std::size_t octave = 0; octave < logSpectrum_.size(); octave += untuned.size()) {
        audizzle::add(untuned.data(), &logSpectrum_[octave],
                      std::min(untuned.size(), logSpectrum_.size() - octave));
    }
}

// Turns the oldest frames into chroma, with the tuning of all that are held, and drops them.
void CChromaModule::deliver(std::size_t frames) {
    // The estimate has to come before the shift, because it reads every held frame, including
    // those that stay for the next window.
    const float tuning = estimateTuning();
    const std::size_t numChannels = channels().size();
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t channel = 0; channel < numChannels; ++channel) {
            const std::span<float> chroma = outputRow(channel, frame);
            sumPitchClasses(untuned_[frame * numChannels + channel], tuning, chroma);
            rotateToStartAtC(chroma);
            if (settings_.normalize_chroma) {
                normalise(chroma);
            }
        }
    }
    publish(frames);

    const std::span<float> window = untuned_.values();
    // With a window of 100 and a hop of 50, the 50 newer frames move to the front and count again
    // towards the next estimate. When all the frames go, what is left in the matrix does not
    // matter, as heldFrames_ becomes 0.
    std::shift_left(window.begin(), window.end(), frames * numChannels * untunedBins());
    heldFrames_ -= frames;
}

float CChromaModule::estimateTuning() {
    TuningHistogram histogram(settings_.bins_per_chroma);
    for (std::size_t row = 0; row < heldFrames_ * channels().size(); ++row) {
        const std::span<const float> untuned = untuned_[row];
        const std::size_t found =
            audizzle::findPeaks(peaks_.size(), untuned.data(), untuned.size(), peaks_.data());
        for (const std::size_t peak : std::span(peaks_).first(found)) {
            // The histogram reads both neighbours, so a peak at either end of the row is left out.
            if (peak > 0 && peak + 1 < untuned.size()) {
                histogram.addPeak(untuned, peak);
            }
        }
    }
    return histogram.mostCommon();
}

// The bins of each pitch class are centred on the tuning, and wrap round the octave.
void CChromaModule::sumPitchClasses(std::span<const float> untuned, float tuning,
                                    std::span<float> chroma) const {
    const std::size_t width = settings_.bins_per_chroma;
    // Bin i covers the places from i to i + 1. An odd group has a bin in its middle, found by
    // rounding down; the middle of an even group is an edge between bins, so the nearest edge is
    // taken.
    const float centre = audizzle::isOdd(low32(width)) ? std::floor(tuning) : std::round(tuning);
    // Adding the row's size keeps the unsigned subtraction from going below 0. With 36 bins, a
    // width of 3 and a tuning of 0, it starts at 35, so the first class sums bins 35, 0 and 1.
    std::size_t bin = untuned.size() + static_cast<std::size_t>(centre) - width / 2;
    for (float& strength : chroma) {
        strength = 0;
        for (std::size_t i = 0; i < width; ++i) {
            strength += untuned[bin++ % untuned.size()];
        }
    }
}

}  // namespace vovezove
