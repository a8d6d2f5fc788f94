/*
 * Accepts one channel of 16-bit chroma values and passes it to the container. Preparing translates
 * the channel's metadata into the parameters of the container and remembers the name. Storing then
 * takes frames for that name alone. The name and the container's parameters are set together and
 * reset together, which keeps the two in step.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_chroma_adapter.h"

#include <optional>

#include "qelt/qelt_fingerprint/axtr/avfc/saturate.h"

namespace axtr {
namespace {

// Gives nothing if even one of the seven settings is missing, so that no header is written with a
// made-up value. The reserved flag has no setting and keeps its default of false.
std::optional<ChromaParameters> readParameters(const vovezove::MetaData& metaData) {
    const auto sampleRate = findInt(metaData, "sample_rate");
    const auto chromaDim = findInt(metaData, "chroma_dim");
    const auto zeroPadding = findInt(metaData, "zero_padding");
    const auto fftSize = findInt(metaData, "fft_size");
    const auto usePower = findInt(metaData, "use_power_spectrum");
    const auto normalize = findInt(metaData, "normalize_chroma");
    const auto overlap = findFloat(metaData, "overlap_fraction");
    if (!(sampleRate && chromaDim && zeroPadding && fftSize && usePower && normalize && overlap)) {
        return std::nullopt;
    }
    // The FFT size includes the padding. With 4096 and a padding of 2048 the frame has 2048
    // samples, and an overlap of 0.5 makes the hop 1024.
    const std::uint32_t frameLength = *fftSize - *zeroPadding;
    return ChromaParameters{
        .sampleRate = static_cast<float>(*sampleRate),
        // The format's hop is the overlap. That is the advance too, as frames overlap by half.
        .hop = avfc::saturate<std::uint32_t>(static_cast<float>(frameLength) * *overlap),
        .frameLength = frameLength,
        .usePowerSpectrum = *usePower != 0,
        .normalizeChroma = *normalize != 0,
        .chromaDim = *chromaDim,
    };
}

}  // namespace

EAXtrResult CChromaContainerAdapter::doPrepare(const char* featureName, std::uint32_t /*major*/,
                                               std::uint32_t /*minor*/,
                                               const vovezove::MetaData* metaData,
                                               const vovezove::FeatureSpec* spec) {
    const std::optional<ChromaParameters> parameters = readParameters(*metaData);
    // A name that is not empty marks the adapter as taken. Nothing has been changed yet when this
    // refuses.
    if (!featureName_.empty() || spec->dataType != vovezove::ESGDataType::int16 || !parameters) {
        return EAXtrResult::featureNotAccepted;
    }
    featureName_ = featureName;
    return container_.setParams(*parameters);
}

EAXtrResult CChromaContainerAdapter::doStore(const char* featureName, std::uint32_t /*major*/,
                                             std::uint32_t /*minor*/, const void* data,
                                             std::uint32_t bytesPerFrame,
                                             std::uint32_t frameCount) {
    // Compares the text, not the pointers. Before preparing, the stored name is empty, so a real
    // name is refused here.
    if (featureName != featureName_) {
        return EAXtrResult::unknownId;
    }
    return container_.addChunk(data, bytesPerFrame, frameCount);
}

void CChromaContainerAdapter::doReset() {
    // Both have to be cleared: a name left over would refuse the next feature, and parameters left
    // over would make setParams() answer alreadyPresent.
    featureName_.clear();
    container_.clear();
}

}  // namespace axtr
