/*
 * Turns each channel's power spectrum into band energies with a single matrix product. The mel
 * filters depend on the sample rate, so prepare builds them anew for every stream, with the
 * scaling already included.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mel_envelope_module.h"

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/band_kernels.h"
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {

// Output that is still unread makes a new initialisation fail, so it has to be released first.
CMelEnvelopeModule::CMelEnvelopeModule(const MelEnvelopeSettings& settings)
    : CChannelwiseModule({.name = "mel_envelope",
                          .onlyFrontChannels = settings.only_front_channels,
                          .unreadOutput = UnreadOutput::refused},
                         powerSpectrumInput(settings)),
      settings_(settings) {
    metaData().setInt("fft_size", low32(settings.fft_size));
    metaData().setFloat("min_freq", settings.min_freq);
    metaData().setFloat("max_freq", settings.max_freq);
    metaData().setInt("const_amp", settings.const_amp);
    metaData().setFloat("mel_width", settings.mel_width);
    metaData().setInt("num_bands", settings.num_bands);
    metaData().setInt("feature_channel_width", settings.num_bands);
    metaData().setBool("only_front_channels", settings.only_front_channels);
}

ESGStatus CMelEnvelopeModule::prepare(const StreamSpec& stream) {
    // The check must precede the cast to an unsigned size, where -1 would become an enormous
    // number of rows. Zero bands pass it.
    if (settings_.num_bands < 0) {
        return ESGStatus::invalidArgument;
    }
    // Any value but 0 chooses division by the peak.
    const std::uint32_t normalisation =
        settings_.const_amp != 0 ? audizzle::kMelDivideByMax : audizzle::kMelDivideByPowerSum;
    const auto fftSize = static_cast<float>(settings_.fft_size);
    audizzle::Matrix dense(static_cast<std::size_t>(settings_.num_bands), getInputSpec()->length);
    audizzle::melKernel(dense.data(), dense.rows(), dense.cols(), stream.sampleRate,
                        settings_.min_freq, settings_.max_freq, normalisation, settings_.mel_width);
    // Scaling the filters once saves scaling every result. With an fft_size of 4096 each weight is
    // divided by 16777216.
    audizzle::scaleMatrix(dense.data(), dense.rows(), dense.cols(), 1 / (fftSize * fftSize));
    kernel_.setKernel(dense.data(), dense.rows(), dense.cols());

    shapeFrames(dense.rows());
    metaData().setInt("num_channels", low32(channels().size()));
    return ESGStatus::success;
}

void CMelEnvelopeModule::analyseChannel(std::size_t /*row*/, const float* power,
                                        std::span<float> energies) {
    kernel_.multiply(energies.data(), power);
}

}  // namespace vovezove
