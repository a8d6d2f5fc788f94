/*
 * Splits the power of each bin into a direct and a reverberant part and gathers the second into
 * Bark bands. For each frame of a channel it updates the decay ratios, predicts the reverberation
 * from past direct energy, smooths two gains and applies them to the power. What must last from
 * frame to frame is kept in one History per channel. reverb_ and direct_ are work space that the
 * channels share, so their contents are good for one analyseChannel() call.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_reverb_traits_module.h"

#include <algorithm>

#include "qelt/qelt_fingerprint/audizzle/band_kernels.h"
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {
namespace {

// 0 / 0 counts as 0. A NaN would stay in the history for the rest of the stream.
float ratioOf(float energy, float reference) {
    // A positive energy over 0 gives infinity, which is harmless because the callers cap the ratio
    // or replace it.
    const float ratio = energy / reference;
    return energy == 0 ? 0 : ratio;
}

// With a weight of 0.5, an old value of 0.1 and a fresh one of 0.04 give 0.07.
float smoothed(float old, float fresh, float oldWeight) {
    return oldWeight * old + (1 - oldWeight) * fresh;
}

}  // namespace

// The three tables have the same depth, so that row k of the waterfall goes with frame k of both
// buffers.
CReverbTraitsModule::History::History(std::size_t depth, std::size_t bins)
    : waterfall(depth, bins),
      spectra(depth, bins),
      directEnergies(depth, bins),
      reverbGain(bins),
      directGain(bins) {}

CReverbTraitsModule::CReverbTraitsModule(const ReverbTraitsSettings& settings)
    : CChannelwiseModule({.name = "reverb_traits",
                          .unreadOutput = UnreadOutput::refused,
                          .releaseNeedsOutput = true},
                         powerSpectrumInput(settings)),
      settings_(settings) {
    metaData().setInt("waterfall_depth", low32(settings.waterfall_depth));
    metaData().setFloat("max_freq", settings.max_freq);
    metaData().setFloat("reverb_estimation_epsilon", settings.reverb_estimation_epsilon);
    metaData().setFloat("reverb_estimation_bias", settings.reverb_estimation_bias);
    metaData().setFloat("reverb_smoothing_factor", settings.reverb_smoothing_factor);
    metaData().setFloat("max_adjacent_bin_ratio", settings.max_adjacent_bin_ratio);
    metaData().setFloat("max_reverb_gain", settings.max_reverb_gain);
    metaData().setFloat("gain_smoothing_factor", settings.gain_smoothing_factor);
}

ESGStatus CReverbTraitsModule::prepare(const StreamSpec& stream) {
    const std::size_t bins = getInputSpec()->length;
    float lowHz = 0;
    float highHz = settings_.max_freq;
    audizzle::Matrix dense(audizzle::numBarkBands(stream.sampleRate, lowHz, highHz), bins);
    audizzle::barkKernel(dense.data(), stream.sampleRate, bins, audizzle::kBarkDivideBySum, lowHz,
                         highHz);
    // The scale goes into the kernel once, so that no frame has to be divided by fft_size.
    audizzle::scaleMatrix(dense.data(), dense.rows(), bins,
                          1 / static_cast<float>(settings_.fft_size));
    kernel_.setKernel(dense.data(), dense.rows(), bins);

    // The histories are rebuilt, not just resized, so a new stream starts with nothing learnt.
    // There is one for each channel, since analyseChannel() uses its row as the index.
    histories_.clear();
    while (histories_.size() < channels().size()) {
        histories_.emplace_back(settings_.waterfall_depth, bins);
    }
    reverb_.resize(bins);
    direct_.resize(bins);

    shapeFrames(dense.rows());
    metaData().setInt("num_bands", low32(dense.rows()));
    return ESGStatus::success;
}

void CReverbTraitsModule::analyseChannel(std::size_t row, const float* power,
                                         std::span<float> energies) {
    History& history = histories_[row];
    learnDecay(history, power);
    // Cleared only after learnDecay(), which reads it to recognise the first frame.
    history.starting = false;
    predictReverb(history);
    updateGains(history, power);
    splitEnergy(history, power);
    // The present frame enters the buffers last. Were it stored before learnDecay(), the bins
    // would be compared with themselves, and the ages would no longer match the rows of the
    // waterfall.
    history.spectra.rotate(power);
    history.directEnergies.rotate(direct_.data());
    // By now splitEnergy() has replaced the prediction in reverb_ with the energy to report.
    kernel_.multiply(energies.data(), reverb_.data());
}

// Returns the histories to their state after construction but keeps their storage, so the stream
// can go on without another prepare().
void CReverbTraitsModule::forget() {
    for (History& history : histories_) {
        std::ranges::fill(history.waterfall.values(), 0.0F);
        history.spectra.zero();
        history.directEnergies.zero();
        std::ranges::fill(history.reverbGain, 0.0F);
        std::ranges::fill(history.directGain, 0.0F);
        history.starting = true;
    }
}

// A decay ratio falls freely but can only creep up, so it settles at the fastest decay seen. The
// one exception is a channel's first frame.
void CReverbTraitsModule::learnDecay(History& history, const float* power) const {
    // As far as the compiler knows, the loop's stores could change members, but not copies.
    const ReverbTraitsSettings settings = settings_;
    // At first the past spectra are all 0, so a bin with energy sees an infinite ratio. By default
    // it is capped at 0.1 and smoothed with the old 0 to 0.05. If it had to creep, it would start
    // at 0.000005.
    const bool mayJump = history.starting;
    for (std::size_t age = 0; age < history.waterfall.rows(); ++age) {
        const std::span<const float> past = history.spectra.frame(age);
        const std::span<float> decay = history.waterfall[age];
        for (std::size_t bin = 0; bin < decay.size(); ++bin) {
            const float seen = ratioOf(power[bin], past[bin]);
            const float crept =
                decay[bin] * settings.reverb_estimation_bias + settings.reverb_estimation_epsilon;
            // By default, a decay of 0.05 that sees 0.5 creeps to 0.0500105 before smoothing, and
            // so barely moves. If it sees 0.01 it takes that value, and smoothing gives 0.03.
            const float ratio = !mayJump && decay[bin] < seen ? crept : seen;
            decay[bin] = smoothed(decay[bin], std::min(ratio, settings.max_adjacent_bin_ratio),
                                  settings.reverb_smoothing_factor);
        }
    }
}

// Adds up what is left of the direct energy of each past frame. Decays of 0.05 and 0.02 on direct
// energies of 4 and 10 predict 0.2 + 0.2 = 0.4. The buffer is cleared first because it still holds
// the energy reported by the previous call.
void CReverbTraitsModule::predictReverb(const History& history) {
    std::ranges::fill(reverb_, 0.0F);
    for (std::size_t age = 0; age < history.waterfall.rows(); ++age) {
        const std::span<const float> decay = history.waterfall[age];
        const std::span<const float> direct = history.directEnergies.frame(age);
        for (std::size_t bin = 0; bin < reverb_.size(); ++bin) {
            reverb_[bin] += decay[bin] * direct[bin];
        }
    }
}

// Needs the prediction in reverb_, so it must run before splitEnergy() overwrites it. Both gains
// start at 0, and their sum approaches 1 as frames pass: with a weight of 0.5 it is 0.5 after one
// frame and 0.75 after two.
void CReverbTraitsModule::updateGains(History& history, const float* power) const {
    const float oldWeight = settings_.gain_smoothing_factor;
    const float maxShare = settings_.max_reverb_gain;
    for (std::size_t bin = 0; bin < reverb_.size(); ++bin) {
        const float share = std::min(ratioOf(reverb_[bin], power[bin]), maxShare);
        history.reverbGain[bin] = smoothed(history.reverbGain[bin], share, oldWeight);
        history.directGain[bin] = smoothed(history.directGain[bin], 1 - share, oldWeight);
    }
}

// The gains are squared because they apply to power. For a power of 8 and gains of 0.75 and 0.25,
// the direct part is 4.5 and the reverberant part 0.5, so the two need not add up to the power.
void CReverbTraitsModule::splitEnergy(const History& history, const float* power) {
    for (std::size_t bin = 0; bin < reverb_.size(); ++bin) {
        direct_[bin] = power[bin] * (history.directGain[bin] * history.directGain[bin]);
        reverb_[bin] = power[bin] * history.reverbGain[bin] * history.reverbGain[bin];
    }
}

}  // namespace vovezove
