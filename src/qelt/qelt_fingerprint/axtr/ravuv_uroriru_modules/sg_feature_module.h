// What all feature modules have in common: their specs and metadata, the channels they analyse and
// the frames that wait to be read. A module adds only its preparation and its analysis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data_manager.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"

namespace vovezove {

// The bytes per frame of a module that has yet to learn its stream.
constexpr std::size_t kUnknownFrameBytes = SIZE_MAX;

// A frame is a row of floats for each feature channel. Initialising gives allocationFailure for
// lack of memory, and both it and processing give moduleException for any other exception.
// Processing allocates nothing, and destroying a module cannot fail.
class CFeatureModule : public CModuleInterface {
public:
    const char* getName() const final { return traits_.name; }
    std::uint32_t getMajorVersion() const final { return 1; }
    std::uint32_t getMinorVersion() const final { return traits_.minorVersion; }
    const InputSpec* getInputSpec() const final { return &input_; }
    const OutputSpec* getOutputSpec() const final { return &traits_.output; }
    const FeatureSpec* getFeatureSpec() const final { return &feature_; }
    const MetaData* getMetaData() final { return metaData_.getMetaData(); }

    std::size_t getOutputSize() const final { return readyFrames_ * feature_.bytesPerFrame; }
    ESGStatus releaseOutput() final;

protected:
    // What initialising does about output that has not been released.
    enum class UnreadOutput { dropped, kept, refused };

    struct Traits {
        const char* name;
        std::uint32_t minorVersion = 0;
        OutputSpec output = {};
        bool onlyFrontChannels = false;
        UnreadOutput unreadOutput = UnreadOutput::dropped;
        bool releaseNeedsOutput = false;  // releasing nothing gives noOutputPending
    };

    CFeatureModule(const Traits& traits, const InputSpec& input);

    // Sets the module up for a stream, whose channels and metadata are already in place.
    virtual ESGStatus prepare(const StreamSpec& stream) = 0;

    // A block that the module cannot take is refused with outputNotReleased.
    virtual bool canTakeBlock() const { return !hasOutput(); }

    // Takes one block, and publishes the frames that it completes.
    virtual void analyse(ChannelBlock block) = 0;

    // Forgets what is carried from block to block.
    virtual void forget() {}

    ESGStatus doFlush() override { return ESGStatus::success; }

    CMetaDataManager& metaData() { return metaData_; }

    // For each analysed speaker, its index among the channels of a block.
    std::span<const std::size_t> channels() const { return channels_; }

    // Both describe the frames and make zeroed room for them. The first has a feature channel for
    // each analysed speaker; the second takes the names of `count` of them, joined by commas.
    void shapeFrames(std::size_t width);
    void shapeFrames(std::string_view channelOrder, std::size_t count, std::size_t width);

    void setFramePeriod(float seconds) { feature_.framePeriod = seconds; }

    std::span<float> outputRow(std::size_t featureChannel, std::size_t frame = 0) {
        return rows_[frame * featureChannels_ + featureChannel];
    }

    void publish(std::size_t frames = 1) { readyFrames_ = frames; }
    bool hasOutput() const { return readyFrames_ != 0; }

private:
    ESGStatus doInitialize(const StreamSpec& stream) final;
    ESGStatus doProcessInput(ChannelBlock block) final;
    ESGStatus doGetOutput(void* destination) final;
    ESGStatus doReset() final;

    ESGStatus selectChannels(ESGChannelConfig config);

    Traits traits_;
    InputSpec input_;
    FeatureSpec feature_{.bytesPerFrame = kUnknownFrameBytes};
    CMetaDataManager metaData_;
    std::vector<ESGChannelPosition> positions_;
    std::vector<std::size_t> channels_;
    std::size_t featureChannels_ = 0;
    audizzle::Matrix rows_;  // frame after frame, in the order in which they are read
    std::size_t readyFrames_ = 0;
};

// A module that makes one frame of every block, and each row of it from one speaker.
class CChannelwiseModule : public CFeatureModule {
protected:
    using CFeatureModule::CFeatureModule;

    // The input is one channel of a block, and `row` counts the analysed speakers.
    virtual void analyseChannel(std::size_t row, const float* input, std::span<float> output) = 0;

private:
    void analyse(ChannelBlock block) final;
};

// A count as the metadata holds it.
constexpr std::uint32_t low32(std::size_t count) {
    return static_cast<std::uint32_t>(count);
}

}  // namespace vovezove
