/*
 * Computes cepstral coefficients in three steps: mel band energies, their logarithms, and a cosine
 * transform of those. The transform depends only on the settings and is made once in the
 * constructor, while the mel filters depend on the sample rate and are made in prepare. Every
 * channel goes through the same scratch array energies_, so the channels must be analysed one
 * after another.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mfcc_module.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include "platform/elementary.h"
#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/audizzle/band_kernels.h"
#include "qelt/qelt_fingerprint/audizzle/scalar_math.h"
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {
namespace {

const MfccSettings& validated(const MfccSettings& settings) {
    // A NaN in a frequency or the width fails its comparison and is refused too. Zero coefficients
    // are accepted, but zero bands are not, since dctRows divides by their number.
    const bool valid = settings.num_mfccs <= settings.num_bands &&
                       settings.num_bands <= settings.fft_size && settings.min_freq >= 0 &&
                       settings.min_freq < settings.max_freq && settings.num_bands > 0 &&
                       settings.width > 0;
    if (!valid) {
        throw CModuleConstructorError(ESGStatus::invalidArgument);
    }
    return settings;
}

// The first rows of the orthonormal DCT-II.
audizzle::Matrix dctRows(std::size_t rows, std::size_t size) {
    const platform::FloatModeGuard floatMode;
    const float gain = std::sqrt(2 / static_cast<float>(size));
    const float step = audizzle::kPi<float> / static_cast<float>(2 * size);
    audizzle::Matrix dct(rows, size);
    for (std::size_t k = 0; k < rows; ++k) {
        for (std::size_t n = 0; n < size; ++n) {
            const float angle = step * static_cast<float>(2 * n + 1) * static_cast<float>(k);
            // The first row is constant and needs a smaller gain to have unit length like the
            // others. For 50 bands the gain is 0.2 and that row holds 0.1414, whose square summed
            // 50 times is 1.
            dct[k][n] = k == 0 ? gain / std::numbers::sqrt2_v<float> : gain * platform::cos(angle);
        }
    }
    return dct;
}

}  // namespace

// The try covers the member initialisers as well, so running out of memory for the matrix or the
// energies is also reported as allocationFailure. The error from validated passes through
// unchanged.
CMfccModule::CMfccModule(const MfccSettings& settings) try
    : CChannelwiseModule({.name = "mfcc"}, powerSpectrumInput(settings)),
      settings_(validated(settings)),
      dct_(dctRows(settings.num_mfccs, settings.num_bands)),
      energies_(settings.num_bands) {
    metaData().setInt("num_bands", low32(settings.num_bands));
    metaData().setInt("num_mfccs", low32(settings.num_mfccs));
    metaData().setInt("constant_energy", settings.constant_energy);
    metaData().setFloat("min_freq", settings.min_freq);
    metaData().setFloat("max_freq", settings.max_freq);
    metaData().setFloat("width", settings.width);
    metaData().setInt("feature_channel_width", low32(settings.num_mfccs));
} catch (const std::bad_alloc&) {
    throw CModuleConstructorError(ESGStatus::allocationFailure);
}

ESGStatus CMfccModule::prepare(const StreamSpec& stream) {
    // Only the value 1 chooses division by the power sum; any other divides by the peak.
    const std::uint32_t normalisation =
        settings_.constant_energy == 1 ? audizzle::kMelDivideByPowerSum : audizzle::kMelDivideByMax;
    audizzle::Matrix dense(settings_.num_bands, getInputSpec()->length);
    audizzle::melKernel(dense.data(), dense.rows(), dense.cols(), stream.sampleRate,
                        settings_.min_freq, settings_.max_freq, normalisation, settings_.width);
    kernel_.setKernel(dense.data(), dense.rows(), dense.cols());
    shapeFrames(settings_.num_mfccs);
    return ESGStatus::success;
}

void CMfccModule::analyseChannel(std::size_t /*row*/, const float* power,
                                 std::span<float> cepstrum) {
    kernel_.multiply(energies_.data(), power);
    // The logarithm of 0 is minus infinity, and the matrix product would spread it to the whole
    // row of coefficients. The smallest normal float keeps silent bands finite.
    std::ranges::replace(energies_, 0.0F, std::numeric_limits<float>::min());
    audizzle::logarithm(energies_.data(), energies_.size());
    audizzle::multiplyMatrixVector(cepstrum.data(), dct_.data(), dct_.rows(), settings_.num_bands,
                                   energies_.data(), energies_.size());
}

}  // namespace vovezove
