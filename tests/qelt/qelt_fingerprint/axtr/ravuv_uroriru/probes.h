// A module and a listener that let a test see what the graph delivers.
#pragma once

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_feature_listener.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data_manager.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"
#include "support/signals.h"

namespace test {

using namespace vovezove;

// Mono slices of plain audio at CD rate, for a test to vary.
inline InputSpec slicesOf(std::size_t length) {
    // Equal limits pin the module to a single rate, so audio that arrives at another one has to be
    // resampled.
    return {.length = length, .minSampleRate = kCdRate, .maxSampleRate = kCdRate};
}

// The spec is taken by value, here and in the two helpers below, so calls can be nested and a spec
// shared between tests stays as it was. The domain is overwritten too: a caller that wants another
// one must set it afterwards, as powerSpectra() does.
inline InputSpec windowed(InputSpec input, ESGWindowType type, float parameter = 0) {
    input.domain = ESGInputDomain::windowedTime;
    input.windowMask = maskOf(type);
    input.windowParameter = parameter;
    return input;
}

inline InputSpec atRates(InputSpec input, std::uint32_t min, std::uint32_t max) {
    input.minSampleRate = min;
    input.maxSampleRate = max;
    return input;
}

inline InputSpec withChannels(InputSpec input, std::uint32_t mask) {
    input.channelMask = mask;
    return input;
}

// Gives each block back as one frame, channel after channel.
class EchoModule : public CModuleInterface {
public:
    explicit EchoModule(const InputSpec& wanted) : input(wanted) {}

    const char* getName() const override { return "echo"; }
    std::uint32_t getMajorVersion() const override { return 1; }
    std::uint32_t getMinorVersion() const override { return 2; }
    // An emptied optional makes the module report no input spec, which is how a test plays a
    // module without one.
    const InputSpec* getInputSpec() const override { return input ? &*input : nullptr; }
    const OutputSpec* getOutputSpec() const override { return &output_; }
    const FeatureSpec* getFeatureSpec() const override { return &feature_; }
    const MetaData* getMetaData() override { return metaData_.getMetaData(); }
    // Zero until a block has been processed with success, and again after a release. Otherwise it
    // is whole frames: a mono slice of 512 floats is 2048 bytes, and two copies make 4096.
    std::size_t getOutputSize() const override {
        return ready_ ? copiesPerOutput * feature_.bytesPerFrame : 0;
    }

    ESGStatus releaseOutput() override {
        // Only the flag goes; the samples stay in frame_, so that a later flush can offer them
        // again.
        ready_ = false;
        return ESGStatus::success;
    }

    // From here to repeatsAtFlush are the settings that a test may change at any moment, even
    // between two blocks. The three members after them are what the module has observed.
    std::optional<InputSpec> input;
    ESGStatus initializeStatus = ESGStatus::success;
    ESGStatus processStatus = ESGStatus::success;
    ESGStatus getOutputStatus = ESGStatus::success;
    ESGStatus flushStatus = ESGStatus::success;
    std::size_t copiesPerOutput = 1;
    bool repeatsAtFlush = false;

    StreamSpec stream;
    std::size_t blocksSeen = 0;
    const float* lastBlock = nullptr;  // for comparing only

private:
    ESGStatus doInitialize(const StreamSpec& arriving) override {
        // Everything is recorded before the status is returned, so a module that refuses still
        // shows which stream it was offered.
        stream = arriving;
        frame_.resize(channelCount(stream.channelConfig) * stream.length);
        feature_.bytesPerFrame = frame_.size() * sizeof(float);
        metaData_.setStreamSpec(stream);
        return initializeStatus;
    }

    ESGStatus doProcessInput(ChannelBlock channels) override {
        // Blocks whose processing is about to fail are counted as well, so a test can tell a
        // skipped module from a failing one.
        ++blocksSeen;
        lastBlock = channels[0];
        // The bound also covers an empty stream: with a length of 0 the frame is empty and the
        // loop ends before it touches a channel.
        for (std::size_t c = 0; c * stream.length < frame_.size(); ++c) {
            std::memcpy(&frame_[c * stream.length], channels[c], stream.length * sizeof(float));
        }
        ready_ = processStatus == ESGStatus::success;
        return processStatus;
    }

    ESGStatus doGetOutput(void* destination) override {
        // Writes the same frame copiesPerOutput times, so the destination needs room for
        // getOutputSize() bytes.
        for (std::size_t at = 0; at < getOutputSize(); at += feature_.bytesPerFrame) {
            std::memcpy(static_cast<char*>(destination) + at, frame_.data(),
                        feature_.bytesPerFrame);
        }
        return getOutputStatus;
    }

    ESGStatus doFlush() override {
        // Replaces the flag whatever it was: without repeatsAtFlush, an output that nobody
        // released is withdrawn here.
        ready_ = repeatsAtFlush;
        return flushStatus;
    }

    ESGStatus doReset() override { return releaseOutput(); }

    OutputSpec output_;
    FeatureSpec feature_;
    CMetaDataManager metaData_;
    Signal frame_;
    bool ready_ = false;
};

// Copies all that it is given, since tests look at the values after the call has ended. Assigning
// a fresh RecordingListener clears it in place, so a pointer registered with the graph stays good.
class RecordingListener : public CFeatureListener {
public:
    void moduleReady(const char*, std::uint32_t, std::uint32_t, const MetaData* metaData,
                     const FeatureSpec*) override {
        announcedRate = findInt(*metaData, "sample_rate");
    }

    bool featureData(const char*, std::uint32_t, std::uint32_t, const MetaData*,
                     const FeatureSpec* spec, const void* buffer, std::size_t bytes) override {
        // A batch may hold several frames: 8192 bytes at 2048 bytes per frame is noted as 4.
        batchFrames.push_back(bytes / spec->bytesPerFrame);
        const auto* first = static_cast<const float*>(buffer);
        values.insert(values.end(), first, first + bytes / sizeof(float));
        // Asked last, so a batch that is refused, or whose answer throws, has been recorded all
        // the same.
        return answer();
    }

    std::function<bool()> answer = [] { return true; };
    std::optional<std::uint32_t> announcedRate;
    std::vector<std::size_t> batchFrames;
    Signal values;
};

// The result borrows the samples: it is good only while the signals live and keep their size.
inline std::vector<const float*> pointersTo(const std::vector<Signal>& channels) {
    std::vector<const float*> pointers;
    pointers.reserve(channels.size());
    for (const Signal& channel : channels) {
        pointers.push_back(channel.data());
    }
    return pointers;
}

// The code and message of the SG_BaseException that an action throws.
inline std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const SG_BaseException& error) {
        // Gives for instance "3 Null input pointer". Exceptions of other types pass through and
        // fail the test.
        return std::to_string(static_cast<int>(error.code())) + " " + error.what();
    }
    return "no failure";
}

}  // namespace test
