/*
 * Stands between a module and a container. The module's announcement is divided into channels,
 * each prepared in the adapter with the type that will be stored. Each later batch is then cut up
 * by those channels, quantized row by row and stored. The channels made by the announcement are
 * what featureData() works from, so it must come first.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_quantizer.h"

#include <algorithm>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"

namespace axtr {
namespace {

using vovezove::FeatureSpec;
using vovezove::MetaData;
using vovezove::ThrowSite;

// Throws because moduleReady() returns nothing by which it could report a refusal.
void require(bool condition, std::string_view otherwise, ThrowSite site = ThrowSite::here()) {
    if (!condition) {
        throw vovezove::SG_BaseException(otherwise, vovezove::ESGStatus::quantizerFailure, site);
    }
}

// Empty pieces are left out.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start < text.size();) {
        // Without another comma the piece runs to the end of the text, and `start` then passes the
        // end and stops the loop. "a,,b" gives "a" and "b". The pieces are views, so the text must
        // outlive them.
        const std::size_t end = std::min(text.find(',', start), text.size());
        if (end != start) {
            pieces.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return pieces;
}

}  // namespace

EAXtrResult divideFeatureChannels(const char* moduleName, std::uint32_t major, std::uint32_t minor,
                                  const FeatureSpec& spec, const MetaData& metaData,
                                  std::vector<FeatureChannel>& channels) {
    // Cleared first, so that a failure leaves no channels of an earlier announcement.
    channels.clear();
    const auto order = findString(metaData, "feature_channel_order");
    const auto width = findInt(metaData, "feature_channel_width");
    const auto count = findInt(metaData, "num_feature_channels");
    if (!order || !width || !count) {
        return EAXtrResult::missingChannelDescription;
    }
    const std::vector<std::string_view> names = splitAtCommas(*order);
    // This also covers the division by the count below: a count of 0 passes only with no names,
    // and then the loop never runs.
    if (names.size() != *count) {
        return EAXtrResult::moduleError;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        channels.push_back({
            .name = std::string(moduleName).append("_").append(names[i]),
            .major = major,
            .minor = minor,
            .width = *width,
            .offset = i * *width,
            .spec = {spec.dataType, spec.framePeriod, spec.bytesPerFrame / *count},
        });
    }
    return EAXtrResult::success;
}

void CQuantizer::moduleReady(const char* name, std::uint32_t major, std::uint32_t minor,
                             const MetaData* metaData, const FeatureSpec* spec) {
    require(!ready_, "Cannot call module ready of already initalized quantizer");
    require(!failed(divideFeatureChannels(name, major, minor, *spec, *metaData, channels_)),
            "Failed to divide feature channels");

    std::size_t totalWidth = 0;
    for (FeatureChannel& channel : channels_) {
        totalWidth += channel.width;
        // The spec so far describes the module's floats. The container must be told of the stored
        // form instead: 8 values take 32 bytes as floats but 16 as uint16.
        channel.spec.dataType = getOutputType();
        channel.spec.bytesPerFrame = channel.width * dataTypeSize(getOutputType());
        require(
            !failed(adapter_->prepare(channel.name.c_str(), major, minor, metaData, &channel.spec)),
            "Failed to prepare container");
    }
    // The channels must fill the frame exactly, or storeChannel() would skip values or read beyond
    // the frame. Two channels of 8 values fit a frame of 64 bytes.
    require(totalWidth == spec->bytesPerFrame / sizeof(float),
            "Expected feature width does not match calculated feature width");
    // Set last, so an announcement that throws doesn't count as done.
    ready_ = true;
}

bool CQuantizer::featureData(const char* /*name*/, std::uint32_t /*major*/, std::uint32_t /*minor*/,
                             const MetaData* /*metaData*/, const FeatureSpec* spec,
                             const void* buffer, std::size_t bytes) {
    // Comes before the null check, so an empty batch needs no buffer.
    if (bytes == 0) {
        return true;
    }
    if (buffer == nullptr || bytes % sizeof(float) != 0) {
        return false;
    }
    // Stops at the first channel that can't be quantized; the channels before it have already been
    // stored.
    return std::ranges::all_of(channels_, [&](const FeatureChannel& channel) {
        return storeChannel(channel, static_cast<const float*>(buffer), bytes, spec->bytesPerFrame);
    });
}

bool CQuantizer::storeChannel(const FeatureChannel& channel, const float* frames, std::size_t bytes,
                              std::size_t frameBytes) {
    if (frameBytes == 0) {
        return true;
    }
    // Bytes after the last whole frame are dropped.
    const std::size_t count = bytes / frameBytes;
    const std::size_t rowBytes = channel.spec.bytesPerFrame;
    output_.resize(count * rowBytes);
    for (std::size_t frame = 0; frame < count; ++frame) {
        // With frames of 64 bytes and an offset of 8, frame 3 is read from value 3 * 64 / 4 + 8 =
        // 56.
        const float* values = frames + frame * frameBytes / sizeof(float) + channel.offset;
        if (!quantize(values, channel.width * sizeof(float), output_.data() + frame * rowBytes)) {
            return false;
        }
    }
    // The batch is stored in one call after all its rows are quantized, so a failed row stores
    // nothing of this channel's batch.
    const EAXtrResult stored =
        adapter_->store(channel.name.c_str(), channel.major, channel.minor, output_.data(),
                        static_cast<std::uint32_t>(rowBytes), static_cast<std::uint32_t>(count));
    require(!failed(stored), "Error storing data");
    return true;
}

}  // namespace axtr
