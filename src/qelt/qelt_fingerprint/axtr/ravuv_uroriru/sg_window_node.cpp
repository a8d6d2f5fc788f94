#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_window_node.h"

#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"
#include "qelt/qelt_fingerprint/audizzle/windows.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {
namespace {

void generate(ESGWindowType type, float parameter, float* w, std::size_t n) {
    using enum ESGWindowType;
    switch (type) {
        case bartlettHann: return audizzle::bartlettHannWindow(w, n);
        case blackman1: return audizzle::blackmanWindow(w, n, audizzle::kBlackmanAlpha);
        case blackman2: return audizzle::blackmanWindow(w, n, parameter);
        case blackmanHarris: return audizzle::blackmanHarrisWindow(w, n);
        case blackmanNuttall: return audizzle::blackmanNuttallWindow(w, n);
        case blackmanCosine: return audizzle::blackmanCosineWindow(w, n);
        case dolphChebyshev: return audizzle::dolphChebyshevWindow(w, n, parameter);
        case flatTop: return audizzle::flatTopWindow(w, n);
        case gaussian: return audizzle::gaussianWindow(w, n, parameter);
        case hamming: return audizzle::hammingWindow(w, n);
        case hann: return audizzle::hannWindow(w, n);
        case kaiser: return audizzle::kaiserWindow(w, n, parameter);
        case lanczos: return audizzle::lanczosWindow(w, n);
        case triangular: return audizzle::triangularWindow(w, n);
        case tukey: return audizzle::tukeyWindow(w, n, parameter);
        default:
            throw SG_SpecError("Invalid ESGWindowType", ESGStatus::invalidArgument,
                               SpecField::windowType);
    }
}

}  // namespace

audizzle::Array makeWindow(ESGWindowType type, float parameter, std::size_t length) {
    if (length == 0) {
        throw SG_InvalidArgument("Input length must be greater than 0");
    }
    audizzle::Array window(length);
    try {
        generate(type, parameter, window.data(), length);
    } catch (const audizzle::LogicError&) {
        throw SG_SpecError("Invalid Window Parameter", ESGStatus::invalidArgument,
                           SpecField::windowParameter);
    }
    return window;
}

CWindowNode::CWindowNode(const StreamSpec& input, ESGWindowType type, float parameter)
    : CTransformNode(input),
      type_(type),
      parameter_(parameter),
      window_(makeWindow(type, parameter, input.length)),
      rows_(channelCount(input.channelConfig), input.length) {}

void CWindowNode::outputSpec(StreamSpec& stream) const {
    stream.domain = ESGInputDomain::windowedTime;
    stream.windowType = type_;
    stream.windowParameter = parameter_;
}

void CWindowNode::checkInput(const StreamSpec& in) const {
    checkChannelConfig(in, input());
    checkLength(in, input());
}

void CWindowNode::transform(ChannelBlock block, const StreamSpec& in) {
    for (std::size_t channel = 0; channel < rows_.rows(); ++channel) {
        audizzle::product(rows_[channel].data(), window_.data(), block[channel], in.length);
    }
    pushOutput(rows_.data(), in);
}

}  // namespace vovezove
