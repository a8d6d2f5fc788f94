/*
 * Gives one number per channel and frame, the count of zero crossings divided by the frame length,
 * and keeps no audio between frames.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_zcr_module.h"

#include "qelt/qelt_fingerprint/audizzle/statistics.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_module_input.h"

namespace vovezove {

CZcrModule::CZcrModule(const ZcrSettings& settings)
    : CChannelwiseModule({.name = "zero_crossing_rate",
                          .onlyFrontChannels = settings.only_front_channels,
                          .unreadOutput = UnreadOutput::refused},
                         inputOf(settings, ESGInputDomain::windowedTime, settings.channel_mask,
                                 settings.frame_length)) {
    metaData().setBool("only_front_channels", settings.only_front_channels);
}

ESGStatus CZcrModule::prepare(const StreamSpec& /*stream*/) {
    // Done here and not in the constructor, because the channels are known only once there is a
    // stream.
    shapeFrames(1);
    metaData().setInt("num_channels", low32(channels().size()));
    return ESGStatus::success;
}

void CZcrModule::analyseChannel(std::size_t /*row*/, const float* samples, std::span<float> rate) {
    const std::size_t length = getInputSpec()->length;
    // Dividing by the length makes frames of different sizes comparable: 512 crossings in 4096
    // samples give 0.125.
    rate[0] = audizzle::zeroCrossings(samples, length) / static_cast<float>(length);
}

}  // namespace vovezove
