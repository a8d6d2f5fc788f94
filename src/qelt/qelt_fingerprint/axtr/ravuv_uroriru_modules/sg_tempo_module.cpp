/*
 * Turns mono audio into frames of a tempo histogram. Each block adds a column to an envelope
 * matrix, with one peak value per band and their sum. Once acf_length columns are held, the rows
 * are weighted by how peaked they are and added up, the histogram of that sum is blended into the
 * output row, and the frame is published. Dropping the oldest acf_hop columns then makes room, so
 * that frames overlap. The steps share the matrix, the scratch arrays and heldBlocks_, and must
 * run in this order.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_module.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "qelt/qelt_fingerprint/audizzle/statistics.h"
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_tempo_filters.h"

namespace vovezove {
namespace {

// The histogram shifts 1 by this weight, so 3 lets the weighting of lags start at an eighth of
// acf_length.
constexpr std::uint32_t kMaxSlowTempiWeight = 3;

// Brings out what stands above its neighbours.
constexpr std::array kOnsetKernel{-1.0F, 2.0F, -1.0F};

// An envelope that stays at or below this is silence, which must not be scaled up.
constexpr float kSilentEnvelope = 1e-10F;

// Runs while settings_ is initialised, which is declared first, so the bands and the histogram are
// built from checked settings only.
const TempoSettings& validated(const TempoSettings& settings) {
    if (settings.low_bpm == 0 || settings.low_bpm > settings.hi_bpm) {
        throw CInvalidSettings("invalid bpm range");
    }
    if (settings.block_size == 0) {
        throw CInvalidSettings("invalid block size");
    }
    // A hop of 0 would never free a column for the next block, and one above acf_length would take
    // heldBlocks_ below zero.
    if (settings.acf_hop == 0 || settings.acf_hop > settings.acf_length ||
        settings.acf_length < 2) {
        throw CInvalidSettings("invalid afc settings");
    }
    // The constructor picks the 48000 band table for whatever isn't 44100, so other rates have to
    // stop here.
    if (settings.sample_rate != 44100 && settings.sample_rate != 48000) {
        throw CInvalidSettings("module only supports 44100 and 48000 sample rates");
    }
    if (settings.slow_tempi_weight > kMaxSlowTempiWeight) {
        throw CInvalidSettings("invalid slow tempi weighting");
    }
    return settings;
}

// The defaults give 690 * 256 / 44100, about 4.005 seconds.
float hopSeconds(const TempoSettings& settings) {
    return static_cast<float>(settings.acf_hop) * static_cast<float>(settings.block_size) /
           static_cast<float>(settings.sample_rate);
}

}  // namespace

// The try covers the base class and the member initialisers too, so that a failure in any of them
// reaches the handlers below.
CTempoModule::CTempoModule(const TempoSettings& settings) try
    : CFeatureModule({.name = "tempo_histogram", .unreadOutput = UnreadOutput::kept},
                     {.length = settings.block_size,
                      .minSampleRate = settings.sample_rate,
                      .maxSampleRate = settings.sample_rate}),
      settings_(validated(settings)),
      bands_(settings.sample_rate == 44100 ? kTempoBandsAt44100 : kTempoBandsAt48000,
             kTempoEnvelopeFilter),
      histogram_(settings),
      envelopes_(kTempoBands + 1, settings.acf_length),
      rectified_(settings.acf_length),
      sharpened_(settings.acf_length + kOnsetKernel.size() - 1),
      onsets_(settings.acf_length) {
    shapeFrames(channelConfigName(ESGChannelConfig::mono), 1, histogram_.size());
    setFramePeriod(hopSeconds(settings));
    metaData().setInt("low_bpm", settings.low_bpm);
    metaData().setInt("hi_bpm", settings.hi_bpm);
    metaData().setInt("block_size", settings.block_size);
    metaData().setInt("acf_length", settings.acf_length);
    metaData().setInt("acf_hop", settings.acf_hop);
    metaData().setInt("slow_tempi_weight", settings.slow_tempi_weight);
} catch (const CModuleConstructorError&) {
    throw;
} catch (...) {
    throw CModuleConstructorError(ESGStatus::moduleException);
}

ESGStatus CTempoModule::prepare(const StreamSpec& stream) {
    setFramePeriod(hopSeconds(settings_));
    metaData().setString("feature_channel_order", channelConfigName(stream.channelConfig));
    return ESGStatus::success;
}

void CTempoModule::analyse(ChannelBlock block) {
    appendEnvelopes(block[0]);
    // With the defaults the first frame needs 1378 blocks. After it 688 stay, so 690 more complete
    // the next.
    if (heldBlocks_ < settings_.acf_length) {
        return;
    }
    // The rows are added into onsets_, and measuring overwrites it, so it has to start from zero
    // for each frame.
    std::ranges::fill(onsets_, 0.0F);
    for (std::size_t row = 0; row < envelopes_.rows(); ++row) {
        addOnsetsOf(envelopes_[row]);
    }
    blendIntoOutput(histogram_.measure(onsets_));
    publish();
    dropOldestBlocks();
}

void CTempoModule::forget() {
    bands_.reset();
    // The old columns may stay, because all of them are written again before the next frame is
    // measured.
    heldBlocks_ = 0;
}

void CTempoModule::appendEnvelopes(const float* samples) {
    const auto peaks = bands_.follow({samples, settings_.block_size});
    float total = 0;
    for (std::size_t band = 0; band < kTempoBands; ++band) {
        envelopes_[band][heldBlocks_] = peaks[band];
        total += peaks[band];
    }
    // The count moves on only with the last row, so that all rows fill the same column.
    envelopes_[kTempoBands][heldBlocks_++] = total;
}

// An envelope counts for as much as it resembles its own peaks, however loud it is.
void CTempoModule::addOnsetsOf(std::span<const float> envelope) {
    const std::size_t length = envelope.size();
    float* const level = rectified_.data();
    // The work is done on a copy, since later frames still need most of these columns when they
    // overlap.
    audizzle::copy(level, envelope.data(), length);
    audizzle::halfWaveRectify(level, length);
    if (audizzle::max(level, length) <= kSilentEnvelope) {
        return;
    }
    audizzle::convolve(sharpened_.data(), level, length, kOnsetKernel.data(), kOnsetKernel.size());
    // The convolution is longer than the envelope by two. Skipping one value lines its centre up
    // with the envelope, so that a lone 1 between zeros gives 2 in its own place and nothing
    // beside it once rectified.
    float* const peaks = &sharpened_[kOnsetKernel.size() / 2];
    audizzle::halfWaveRectify(peaks, length);
    const float resemblance = audizzle::correlationCoefficient(peaks, level, length);
    // One value that isn't finite would spoil the whole sum, so such a row is left out.
    if (std::isfinite(resemblance)) {
        audizzle::normalizeMax(level, length, resemblance);
        audizzle::add(onsets_.data(), level, length);
    }
}

void CTempoModule::blendIntoOutput(std::span<const float> histogram) {
    const float weight = settings_.histogram_smoothing;
    const std::span<float> output = outputRow(0);
    for (std::size_t lag = 0; lag < output.size(); ++lag) {
        const float fresh = histogram[lag];
        // The output row still holds the previous frame and is the only memory of it. At a weight
        // of 0.25, a fresh 0.8 over an old 0.4 gives 0.2 + 0.3 = 0.5.
        output[lag] = weight > 0 ? weight * fresh + (1 - weight) * output[lag] : fresh;
    }
}

void CTempoModule::dropOldestBlocks() {
    for (std::size_t row = 0; row < envelopes_.rows(); ++row) {
        const std::span<float> envelope = envelopes_[row];
        // The columns freed at the end keep stale values until new blocks overwrite them. When the
        // hop equals acf_length nothing is shifted, and the count of 0 alone empties the matrix.
        std::shift_left(envelope.begin(), envelope.end(), settings_.acf_hop);
    }
    heldBlocks_ -= settings_.acf_hop;
}

}  // namespace vovezove
