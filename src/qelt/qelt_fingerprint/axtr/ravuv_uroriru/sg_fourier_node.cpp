/*
 * Transforms each channel of a slice into its own row of a matrix and pushes the rows on as a
 * stream in the Fourier domain. The FFT and the rows are sized once, from the constructor's
 * stream, so transform relies on checkInput having matched the layout and length.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_fourier_node.h"

#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {
namespace {

audizzle::FFT makeFft(std::size_t length) {
    try {
        return {length, audizzle::kFftUnscaled};
    } catch (const audizzle::InvalidArgument& error) {
        // Rethrown so that callers meet only this namespace's exception type.
        throw SG_InvalidArgument(error.message());
    }
}

}  // namespace

CFourierNode::CFourierNode(const StreamSpec& input)
    : CTransformNode(input),
      fft_(makeFft(input.length)),
      rows_(channelCount(input.channelConfig), input.length) {}

void CFourierNode::outputSpec(StreamSpec& stream) const {
    stream.domain = ESGInputDomain::fourier;
}

void CFourierNode::checkInput(const StreamSpec& in) const {
    checkChannelConfig(in, input());
    checkLength(in, input());
}

void CFourierNode::transform(ChannelBlock block, const StreamSpec& in) {
    for (std::size_t channel = 0; channel < rows_.rows(); ++channel) {
        fft_.forward(rows_[channel].data(), block[channel]);
    }
    pushOutput(rows_.data(), in);
}

}  // namespace vovezove
