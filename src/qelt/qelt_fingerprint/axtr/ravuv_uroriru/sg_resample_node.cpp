/*
 * Runs one resampler per channel over pieces of bounded length and pushes a block after each
 * piece, so one incoming block may give several. The resamplers carry state between calls, which
 * is why flush() feeds silence to bring out the tail and reset() clears them. outputLength_ links
 * the steps: resamplePiece() sets it, and outputSpec() hands it to the children.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_resample_node.h"

#include <algorithm>
#include <array>
#include <limits>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {
namespace {

constexpr std::size_t kMinPieceLength = 64;
constexpr std::uint32_t kResamplerQuality = 0;

// Rounded down, so that an eighth of 44100 Hz is called 5512 Hz.
std::uint32_t resampledRate(std::uint32_t rate, std::uint32_t up, std::uint32_t down) {
    const float exact =
        static_cast<float>(rate) * static_cast<float>(up) / static_cast<float>(down);
    // The cap is compared as a double, which holds 4294967295 exactly. As a float it would become
    // 4294967296, and the cast of that value is undefined.
    return static_cast<std::uint32_t>(
        std::min<double>(exact, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

CResampleNode::CResampleNode(const StreamSpec& input, std::uint32_t up, std::uint32_t down,
                             std::size_t internalInputBlockSize)
    : CTransformNode(input), pieceLength_(internalInputBlockSize) {
    if (pieceLength_ < kMinPieceLength) {
        throw SG_InvalidArgument("internalInputBlockSize too small, must be >= 64");
    }
    const std::size_t channels = channelCount(input.channelConfig);
    for (std::size_t channel = 0; channel < channels; ++channel) {
        resamplers_.emplace_back(up, down, kResamplerQuality);
    }
    outputRate_ = resampledRate(input.sampleRate, up, down);

    const audizzle::RationalResampler& first = resamplers_.front();
    const std::size_t pieceOutput = first.getOutputSize(pieceLength_);
    if (pieceOutput == 0) {
        throw SG_InvalidArgument(
            "Resampler settings results in a zero size output buffer.  Increase input block size.");
    }
    if (first.getFilterLength() == 0) {
        throw SG_ObjectStateError("Resamplers failed to initialize filters");
    }
    silence_.resize(first.getFilterLength());
    const std::size_t flushOutput = first.getOutputSize(silence_.size());
    // resamplePiece() writes both normal pieces and the flush into these rows, and the silence may
    // be longer than a piece, so the larger output decides.
    rows_ = audizzle::Matrix(channels, std::max(pieceOutput, flushOutput));
}

void CResampleNode::outputSpec(StreamSpec& stream) const {
    stream.sampleRate = outputRate_;
    stream.length = outputLength_;
}

void CResampleNode::flush(const StreamSpec& in) {
    // The channels share one silent buffer. The tail must reach the children before their own
    // flush(), or they would finish without it.
    std::array<const float*, kMaxChannels> silence{};
    silence.fill(silence_.data());
    resamplePiece(silence.data(), 0, silence_.size(), in);
    CProcessingNode::flush(in);
}

void CResampleNode::reset() {
    for (audizzle::RationalResampler& resampler : resamplers_) {
        resampler.reset();
    }
    CProcessingNode::reset();
}

void CResampleNode::checkInput(const StreamSpec& in) const {
    checkChannelConfig(in, input());
    checkSampleRate(in, input());
}

void CResampleNode::transform(ChannelBlock block, const StreamSpec& in) {
    // With pieces of 512, a block of 1200 is taken as 512, 512 and 176.
    for (std::size_t start = 0; start < in.length; start += pieceLength_) {
        resamplePiece(block, start, std::min(pieceLength_, in.length - start), in);
    }
}

void CResampleNode::resamplePiece(ChannelBlock block, std::size_t start, std::size_t length,
                                  const StreamSpec& in) {
    for (std::size_t channel = 0; channel < resamplers_.size(); ++channel) {
        const std::size_t made =
            resamplers_[channel].process(block[channel] + start, length, rows_[channel].data());
        // One length describes the whole block, so the other channels must agree with channel 0.
        if (channel > 0 && made != outputLength_) {
            throw SG_ObjectStateError("Resamplers returning inconsitent output block sizes");
        }
        outputLength_ = made;
    }
    pushOutput(rows_.data(), in);
}

}  // namespace vovezove
