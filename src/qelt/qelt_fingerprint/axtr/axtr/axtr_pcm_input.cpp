/*
 * Maps the caller's layout and format numbers to configurations and sizes, and converts PCM in two
 * steps: to interleaved floats, then to one row for each channel. Both steps write into buffers
 * that the constructor sizes for the largest block.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_pcm_input.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <span>

#include "qelt/qelt_fingerprint/audizzle/conversions.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_interface.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_channel_layout.h"

namespace axtr {
namespace {

constexpr std::uint32_t kLayouts = std::popcount(vovezove::kAllChannelConfigs);

// One NaN would stay in the recursive filters for the rest of the stream.
void loadFiniteFloats(std::span<float> samples, const void* pcm) {
    // Copied bytewise because the caller's data may not be aligned for float.
    std::memcpy(samples.data(), pcm, samples.size_bytes());
    for (float& sample : samples) {
        sample = std::isfinite(sample) ? sample : 0;
    }
}

}  // namespace

vovezove::ESGChannelConfig toChannelConfig(std::uint32_t channelLayout) {
    // Layout n becomes bit n - 1, so stereo, 2, gives 1U << 1 = 2. The check also keeps 0 from
    // wrapping round to a huge shift.
    const bool known = channelLayout >= 1 && channelLayout <= kLayouts;
    return vovezove::ESGChannelConfig{known ? 1U << (channelLayout - 1) : 0};
}

std::size_t channelCountOfLayout(std::uint32_t channelLayout) {
    return vovezove::channelCount(toChannelConfig(channelLayout), std::nothrow);
}

// beginAudio() refuses a size of 0, which writeAudio() would otherwise divide by.
std::size_t sampleSizeOfFormat(std::uint32_t sampleFormat) {
    switch (sampleFormat) {
        case kUnsigned8Samples: return sizeof(std::uint8_t);
        case kSigned16Samples: return sizeof(std::int16_t);
        case kFloatSamples: return sizeof(float);
        default: return 0;
    }
}

PcmInput::PcmInput(std::uint32_t sampleFormat, std::size_t channels)
    : sampleFormat_(sampleFormat),
      interleaved_(channels * blockFrames),
      block_(channels, blockFrames) {}

// `frames` must not exceed blockFrames, the room in both buffers.
vovezove::ChannelBlock PcmInput::convert(const void* pcm, std::size_t frames) {
    const std::span samples(interleaved_.data(), frames * channels());
    switch (sampleFormat_) {
        case kUnsigned8Samples: audizzle::uint8ToFloat(samples.data(), pcm, samples.size()); break;
        case kSigned16Samples: audizzle::int16ToFloat(samples.data(), pcm, samples.size()); break;
        default: loadFiniteFloats(samples, pcm); break;
    }
    // Stereo samples L0 R0 L1 R1 become the rows L0 L1 and R0 R1.
    audizzle::deinterleave(block_.data(), samples.data(), channels(), frames);
    return block_.data();
}

}  // namespace axtr
