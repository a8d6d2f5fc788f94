/*
 * Computes length / 2 + 1 squared magnitudes per channel into rows that are sized once, in the
 * constructor, then pushes them on; outputSpec() reads the bin count back from those rows, so
 * buffer and description agree.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_power_spectrum_node.h"

#include "qelt/qelt_fingerprint/audizzle/spectrum.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {

CPowerSpectrumNode::CPowerSpectrumNode(const StreamSpec& input) : CTransformNode(input) {
    if (input.length < 2) {
        throw SG_InvalidArgument("InputLength must be greater than 1");
    }
    // A slice of 1024 samples gives 513 bins: DC, 511 in between and Nyquist.
    rows_ = audizzle::Matrix(channelCount(input.channelConfig), input.length / 2 + 1);
}

void CPowerSpectrumNode::outputSpec(StreamSpec& stream) const {
    stream.domain = ESGInputDomain::powerSpectrum;
    stream.length = rows_.cols();
}

void CPowerSpectrumNode::checkInput(const StreamSpec& in) const {
    checkChannelConfig(in, input());
    checkDomain(in, input());
    checkLength(in, input());
}

void CPowerSpectrumNode::transform(ChannelBlock block, const StreamSpec& in) {
    for (std::size_t channel = 0; channel < rows_.rows(); ++channel) {
        audizzle::powerSpectrum(rows_[channel].data(), block[channel], in.length);
    }
    pushOutput(rows_.data(), in);
}

}  // namespace vovezove
