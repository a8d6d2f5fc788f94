#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_histogram.h"

#include <algorithm>
#include <cmath>

#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"

namespace vovezove {
namespace {

// The histogram goes on this far past the slowest beat, so that a peak there keeps its slope.
constexpr std::size_t kSpareLags = 10;

// A group of beats lasts from so many of the fastest to so many of the slowest.
constexpr std::size_t kFewestBeatsToTheBar = 3;
constexpr std::size_t kMostBeatsToTheBar = 4;

// A peak is reinforced when the bar holds this many of its beats.
constexpr float kLowestHarmonic = 2;
constexpr float kHighestHarmonic = 8;

// The share of its value that a peak also gives to those at half and at twice its tempo.
constexpr float kOctaveVote = 0.8F;

constexpr std::array kSmoothingKernel{0.067F, 0.25F, 0.5F, 0.75F, 0.933F, 1.0F,
                                      0.933F, 0.75F, 0.5F, 0.25F, 0.067F};

// Rounded down.
std::size_t blocksPerBeat(const TempoSettings& settings, std::uint32_t beatsPerMinute) {
    const float blockSeconds =
        static_cast<float>(settings.block_size) / static_cast<float>(settings.sample_rate);
    return static_cast<std::size_t>(60 / static_cast<float>(beatsPerMinute) / blockSeconds);
}

}  // namespace

TempoHistogram::TempoHistogram(const TempoSettings& settings) : correlation_(settings.acf_length) {
    // A module is constructed in its caller's rounding mode, which must not move a lag.
    const platform::FloatModeGuard floatMode;
    const std::size_t fastest = blocksPerBeat(settings, settings.hi_bpm);
    const std::size_t slowest = blocksPerBeat(settings, settings.low_bpm);
    const auto lagsUpTo = [&](std::size_t shortest, std::size_t longest) {
        const std::size_t end = std::min(longest, correlation_.size() - 1);
        return Lags{std::min(std::max<std::size_t>(shortest, 1) - 1, end), end};
    };
    beatLags_ = lagsUpTo(fastest, slowest);
    barLags_ = lagsUpTo(kFewestBeatsToTheBar * fastest, kMostBeatsToTheBar * slowest);

    const auto length = static_cast<float>(settings.acf_length);
    firstWeight_ = length / static_cast<float>(1U << settings.slow_tempi_weight);
    weightStep_ = (length - firstWeight_) / length;

    histogram_.resize(beatLags_.end + kSpareLags);
    smoothed_.resize(histogram_.size() + kSmoothingKernel.size() - 1);
}

std::span<const float> TempoHistogram::measure(std::span<float> onsets) {
    autocorrelate(onsets);
    std::ranges::fill(histogram_, 0.0F);
    if (correlation_[0] > 0) {
        const std::span<Peak> peaks = findPeaks();
        const float strongest = reinforceHarmonics(peaks);
        vote(peaks, 1 / std::max(correlation_[0], strongest));
        smooth();
    }
    return histogram_;
}

void TempoHistogram::autocorrelate(std::span<float> onsets) {
    audizzle::difference(onsets.data(), onsets.size());
    audizzle::autocorrelate(correlation_.data(), onsets.data(), correlation_.size());
    for (std::size_t lag = 0; lag < correlation_.size(); ++lag) {
        correlation_[lag] *= firstWeight_ + static_cast<float>(lag) * weightStep_;
    }
}

std::span<const float> TempoHistogram::correlationAt(Lags lags) const {
    return std::span(correlation_).subspan(lags.begin, lags.end - lags.begin);
}

std::span<TempoHistogram::Peak> TempoHistogram::findPeaks() {
    const std::span<const float> beats = correlationAt(beatLags_);
    std::array<std::size_t, kMaxPeaks> places{};
    const std::size_t found =
        audizzle::findPeaks(kMaxPeaks, beats.data(), beats.size(), places.data());
    for (std::size_t i = 0; i < found; ++i) {
        peaks_[i] = {beatLags_.begin + places[i], beats[places[i]]};
    }
    return {peaks_.data(), found};
}

// A peak gains the more, the more exactly its beats fill the strongest bar. Returns the highest
// value of those that gained, or 0.
float TempoHistogram::reinforceHarmonics(std::span<Peak> peaks) const {
    const std::span<const float> bars = correlationAt(barLags_);
    if (bars.empty()) {
        return 0;
    }
    std::size_t place = 0;
    const float barValue = audizzle::max(bars.data(), bars.size(), place);
    const auto barLag = static_cast<float>(barLags_.begin + place);
    float strongest = 0;
    for (Peak& peak : peaks) {
        const float beats = barLag / static_cast<float>(peak.lag);
        const float wholeBeats = std::round(beats);
        if (wholeBeats >= kLowestHarmonic && wholeBeats <= kHighestHarmonic && peak.value > 0) {
            peak.value += (0.5F - std::abs(beats - wholeBeats)) * 2 * barValue;
            strongest = std::max(strongest, peak.value);
        }
    }
    return strongest;
}

void TempoHistogram::vote(std::span<const Peak> peaks, float scale) {
    const auto shortestBeat = static_cast<float>(beatLags_.begin + 1);
    for (const Peak& peak : peaks) {
        const auto voteBetween = [&](float shorter, float longer) {
            for (const Peak& other : peaks) {
                const auto otherLag = static_cast<float>(other.lag);
                if (shorter < otherLag && otherLag < longer) {
                    histogram_[other.lag] += kOctaveVote * scale * peak.value;
                }
            }
        };
        // Each octave has a tolerance of a tenth, and counts only if all of it is in range.
        const auto lag = static_cast<float>(peak.lag);
        histogram_[peak.lag] += scale * peak.value;
        if (2 * lag / 0.9F < static_cast<float>(histogram_.size())) {
            voteBetween(2 * lag / 1.1F, 2 * lag / 0.9F);
        }
        if (shortestBeat < lag / 2.2F) {
            voteBetween(lag / 2.2F, lag / 1.8F);
        }
    }
}

// Limits the histogram to 1, and widens its peaks without changing its maximum.
void TempoHistogram::smooth() {
    float maximum = audizzle::max(histogram_.data(), size());
    if (maximum > 1) {
        for (float& value : histogram_) {
            value /= maximum;
        }
        maximum = 1;
    }
    audizzle::convolve(smoothed_.data(), histogram_.data(), size(), kSmoothingKernel.data(),
                       kSmoothingKernel.size());
    audizzle::copy(histogram_.data(), &smoothed_[kSmoothingKernel.size() / 2], size());
    if (audizzle::max(histogram_.data(), size()) > 0) {
        audizzle::normalizeMax(histogram_.data(), size(), maximum);
    }
}

}  // namespace vovezove
