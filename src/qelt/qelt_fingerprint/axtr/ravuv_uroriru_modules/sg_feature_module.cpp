/*
 * Carries a module through its life: initialising picks the channels and calls prepare, each block
 * goes to analyse, and the frames it publishes wait in rows_ until they are released. The number
 * of ready frames is the state that links these steps: it decides whether output can be read and,
 * by default, whether a block is refused. Exceptions from prepare and analyse become status codes
 * here.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru_modules/sg_feature_module.h"

#include <cstring>
#include <new>

#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {

CFeatureModule::CFeatureModule(const Traits& traits, const InputSpec& input)
    : traits_(traits), input_(input) {}

ESGStatus CFeatureModule::releaseOutput() {
    if (traits_.releaseNeedsOutput && !hasOutput()) {
        return ESGStatus::noOutputPending;
    }
    // Only the count is cleared. The rows keep their values and their memory for the next frames.
    readyFrames_ = 0;
    return ESGStatus::success;
}

void CFeatureModule::shapeFrames(std::size_t width) {
    shapeFrames(joinPositionNames(positions_), positions_.size(), width);
}

void CFeatureModule::shapeFrames(std::string_view channelOrder, std::size_t count,
                                 std::size_t width) {
    // Room for the largest output is made here, so that analysis can write rows without
    // allocating.
    rows_ = audizzle::Matrix(traits_.output.maxFramesPerOutput * count, width);
    featureChannels_ = count;
    // Two channels of 12 floats, for example, take 2 * 12 * 4 = 96 bytes.
    feature_.bytesPerFrame = count * width * sizeof(float);
    metaData_.setString("feature_channel_order", channelOrder);
    metaData_.setInt("num_feature_channels", low32(count));
    metaData_.setInt("feature_channel_width", low32(width));
}

ESGStatus CFeatureModule::doInitialize(const StreamSpec& stream) {
    // This check comes first, so a refused call leaves the previous set-up and its output
    // untouched.
    if (traits_.unreadOutput == UnreadOutput::refused && hasOutput()) {
        return ESGStatus::outputNotReleased;
    }
    if (traits_.unreadOutput == UnreadOutput::dropped) {
        readyFrames_ = 0;
    }
    try {
        if (const ESGStatus status = selectChannels(stream.channelConfig);
            status != ESGStatus::success) {
            return status;
        }
        // The channels, the stream's metadata and the frame period are in place before prepare,
        // which can therefore use them or set another period.
        metaData_.setStreamSpec(stream);
        setFramePeriod(framePeriod(&stream));
        return prepare(stream);
    } catch (const std::bad_alloc&) {
        return ESGStatus::allocationFailure;
    } catch (const audizzle::MemoryAllocError&) {
        return ESGStatus::allocationFailure;
    } catch (...) {
        return ESGStatus::moduleException;
    }
}

ESGStatus CFeatureModule::doProcessInput(ChannelBlock block) {
    if (block == nullptr) {
        return ESGStatus::nullChannelArray;
    }
    if (!canTakeBlock()) {
        return ESGStatus::outputNotReleased;
    }
    try {
        analyse(block);
        return ESGStatus::success;
    } catch (...) {
        return ESGStatus::moduleException;
    }
}

ESGStatus CFeatureModule::doGetOutput(void* destination) {
    // Reading does not use the output up: the same frames can be copied again until they are
    // released.
    if (!hasOutput()) {
        return ESGStatus::noOutputPending;
    }
    // Frames of zero width count as output but have no bytes, and the destination is then not
    // touched.
    if (const std::size_t bytes = getOutputSize(); bytes != 0) {
        std::memcpy(destination, rows_.values().data(), bytes);
    }
    return ESGStatus::success;
}

ESGStatus CFeatureModule::doReset() {
    readyFrames_ = 0;
    forget();
    return ESGStatus::success;
}

ESGStatus CFeatureModule::selectChannels(ESGChannelConfig config) {
    positions_ = traits_.onlyFrontChannels ? frontPositions(config) : channelPositions(config);
    channels_.clear();
    return positionsToIndices(config, positions_, channels_);
}

void CChannelwiseModule::analyse(ChannelBlock block) {
    for (std::size_t row = 0; row < channels().size(); ++row) {
        // The row counts the analysed speakers, while channels() gives the place of each one in
        // the block.
        analyseChannel(row, block[channels()[row]], outputRow(row));
    }
    publish();
}

}  // namespace vovezove
