/*
 * Sums the samples of a stereo block in one pass, then turns the sums into two levels and an
 * angle, published as one row of three values. The sums start afresh with each block and the class
 * adds no fields, so no block affects the result of another.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_mid_side_module.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/elementary.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {
namespace {

constexpr std::size_t kValuesPerFrame = 3;

// The mean square of silence, so that nothing is divided by 0.
constexpr float kMeanSquareFloor = 1e-10F;

// Each is summed over the samples of a frame.
struct StereoSums {
    float product = 0;
    float leftSquared = 0;
    float rightSquared = 0;
    float midSquared = 0;
    float sideSquared = 0;
};

StereoSums sumsOf(const float* left, const float* right, std::size_t length) {
    StereoSums sums;
    for (std::size_t i = 0; i < length; ++i) {
        // Neither is halved, so two equal channels of RMS 0.5 give 1 for the mid and the floor of
        // 1e-5 for the side.
        const float mid = left[i] + right[i];
        const float side = left[i] - right[i];
        sums.product += left[i] * right[i];
        sums.leftSquared += left[i] * left[i];
        sums.rightSquared += right[i] * right[i];
        sums.midSquared += mid * mid;
        sums.sideSquared += side * side;
    }
    return sums;
}

}  // namespace

// The mask is fixed to stereo, not taken from the settings, because analyse() reads block[0] and
// block[1].
CMidSideModule::CMidSideModule(const MidSideSettings& settings)
    : CFeatureModule({.name = "mid_side_ratio", .unreadOutput = UnreadOutput::kept},
                     inputOf(settings, ESGInputDomain::windowedTime,
                             maskOf(ESGChannelConfig::stereo), settings.frame_length)) {
    shapeFrames(channelConfigName(ESGChannelConfig::stereo), 1, kValuesPerFrame);
}

ESGStatus CMidSideModule::prepare(const StreamSpec& /*stream*/) {
    return ESGStatus::success;
}

void CMidSideModule::analyse(ChannelBlock block) {
    const StereoSums sums = sumsOf(block[0], block[1], getInputSpec()->length);
    const auto length = static_cast<float>(getInputSpec()->length);
    const auto rms = [length](float squares) {
        return std::sqrt(std::max(kMeanSquareFloor, squares / length));
    };
    // With right equal to left at a mean square of 0.25 this is 0.25 / (0.5 * 0.5) = 1, an angle
    // of 0. Silence gives 0 over the floors, so 0 and an angle of pi / 2.
    const float correlation =
        sums.product / length / (rms(sums.rightSquared) * rms(sums.leftSquared));

    const std::span<float> image = outputRow(0);
    image[0] = rms(sums.midSquared);
    image[1] = rms(sums.sideSquared);
    // Rounding can carry the quotient just past 1, where acos has no value.
    image[2] = platform::acos(std::max(-1.0F, std::min(1.0F, correlation)));
    publish();
}

}  // namespace vovezove
