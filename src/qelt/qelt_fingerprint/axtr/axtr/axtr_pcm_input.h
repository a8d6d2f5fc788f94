// Turns the caller's interleaved PCM into blocks with one row of floats for each channel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace axtr {

// Each gives 0 for a number that names no layout or format.
vovezove::ESGChannelConfig toChannelConfig(std::uint32_t channelLayout);
std::size_t channelCountOfLayout(std::uint32_t channelLayout);
std::size_t sampleSizeOfFormat(std::uint32_t sampleFormat);  // bytes

class PcmInput {
public:
    // The most frames in one block.
    static constexpr std::size_t blockFrames = 2048;

    // The format must be a known one.
    PcmInput(std::uint32_t sampleFormat, std::size_t channels);

    std::size_t sampleSize() const { return sampleSizeOfFormat(sampleFormat_); }
    std::size_t channels() const { return block_.rows(); }

    // The block holds until the next call.
    vovezove::ChannelBlock convert(const void* pcm, std::size_t frames);

private:
    std::uint32_t sampleFormat_;
    audizzle::Array interleaved_;
    audizzle::Matrix block_;
};

}  // namespace axtr
