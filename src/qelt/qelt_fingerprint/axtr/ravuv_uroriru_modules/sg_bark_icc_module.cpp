#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_bark_icc_module.h"

#include <array>
#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "qelt/qelt_fingerprint/audizzle/band_kernels.h"
#include "qelt/qelt_fingerprint/audizzle/spectrum.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {
namespace {

constexpr float kLowestHz = 20;
constexpr float kHighestHz = 15500;

using enum ESGChannelPosition;

// A configuration gets those of which it has both speakers.
constexpr std::array kSpeakerPairs{
    std::pair{frontLeft, frontRight}, std::pair{frontLeft, center},
    std::pair{frontRight, center},    std::pair{frontLeft, rearLeft},
    std::pair{frontRight, rearRight}, std::pair{rearLeft, rearRight},
};

// The rows of the products: the energy of each channel, and the two parts of their cross spectrum.
constexpr std::size_t kEnergyA = 0;
constexpr std::size_t kEnergyB = 1;
constexpr std::size_t kCrossReal = 2;
constexpr std::size_t kCrossImaginary = 3;
constexpr std::size_t kProducts = 4;

// Moves the imaginary parts of a packed spectrum to the same places of one that is otherwise 0.
void moveImaginaryParts(std::span<float> from, std::span<float> to) {
    for (std::size_t place = 3; place < from.size(); place += 2) {
        to[place] = std::exchange(from[place], 0.0F);
    }
}

}  // namespace

CBarkIccModule::CBarkIccModule(const BarkIccSettings& settings) try
    : CFeatureModule({.name = "bark_icc", .unreadOutput = UnreadOutput::refused},
                     inputOf(settings, ESGInputDomain::fourier,
                             maskOf(ESGChannelConfig::stereo, ESGChannelConfig::surround51),
                             settings.fft_size, settings.zero_padding)),
      spectra_(kProducts, settings.fft_size) {
} catch (const std::bad_alloc&) {
    throw CModuleConstructorError(ESGStatus::allocationFailure);
} catch (...) {
    throw CModuleConstructorError(ESGStatus::moduleException);
}

ESGStatus CBarkIccModule::prepare(const StreamSpec& stream) {
    if (stream.channelConfig != ESGChannelConfig::stereo &&
        stream.channelConfig != ESGChannelConfig::surround51) {
        return ESGStatus::unsupportedChannelConfig;
    }
    const std::size_t bands = audizzle::numBarkBands(stream.sampleRate, kLowestHz, kHighestHz);
    if (bands == 0) {
        return ESGStatus::frequencyRangeRefused;
    }
    float lowHz = kLowestHz;
    float highHz = kHighestHz;
    audizzle::Matrix dense(bands, spectra_.cols());
    audizzle::barkKernelPacked(dense.data(), stream.sampleRate, dense.cols(),
                               audizzle::kBarkUnnormalised, lowHz, highHz);
    kernel_.setKernel(dense.data(), dense.rows(), dense.cols());
    bandSums_ = audizzle::Matrix(kProducts, bands);

    preparePairs(stream.channelConfig, bands);
    metaData().setInt("num_bands", low32(bands));
    return ESGStatus::success;
}

void CBarkIccModule::analyse(ChannelBlock block) {
    for (std::size_t row = 0; row < pairs_.size(); ++row) {
        measure(block[pairs_[row].first], block[pairs_[row].second], outputRow(row));
    }
    publish();
}

void CBarkIccModule::preparePairs(ESGChannelConfig config, std::size_t bands) {
    pairs_.clear();
    std::string names;
    for (const auto& [a, b] : kSpeakerPairs) {
        const int first = indexOfPosition(a, config);
        const int second = indexOfPosition(b, config);
        if (first >= 0 && second >= 0) {
            pairs_.push_back({static_cast<std::size_t>(first), static_cast<std::size_t>(second)});
            names.append(names.empty() ? "" : ",");
            names.append(channelPositionName(a)).append("-").append(channelPositionName(b));
        }
    }
    shapeFrames(names, pairs_.size(), bands);
}

void CBarkIccModule::measure(const float* a, const float* b, std::span<float> coherence) {
    const std::size_t length = spectra_.cols();
    audizzle::crossSpectrum(spectra_[kEnergyA].data(), a, a, length);
    audizzle::crossSpectrum(spectra_[kEnergyB].data(), b, b, length);
    audizzle::crossSpectrum(spectra_[kCrossReal].data(), a, b, length);
    moveImaginaryParts(spectra_[kCrossReal], spectra_[kCrossImaginary]);
    for (std::size_t product = 0; product < kProducts; ++product) {
        kernel_.multiply(bandSums_[product].data(), spectra_[product].data());
    }
    for (std::size_t band = 0; band < coherence.size(); ++band) {
        const float levelA = std::sqrt(bandSums_[kEnergyA][band]);
        const float levelB = std::sqrt(bandSums_[kEnergyB][band]);
        const float re = bandSums_[kCrossReal][band];
        const float im = bandSums_[kCrossImaginary][band];
        const bool silent = levelA == 0 || levelB == 0;
        coherence[band] = silent ? 0 : std::sqrt(re * re + im * im) / (levelB * levelA);
    }
}

}  // namespace vovezove
