// The settings of the Tessimo engine. Only fingerprints made with the same ones can be compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zpsdk::tessimo {

// Lengths are in samples at `sampleRate`, and levels in steps of a 16-bit sample.
struct TessimoConfig {
    [[nodiscard]] std::size_t frameSamples() const { return std::size_t{1} << log2FrameSamples; }

    bool skipInitialSilence = true;
    std::uint32_t minSignalWidth = 128;  // a power of two, at most 4096
    std::uint32_t minSignalHeight = 100;
    std::uint32_t signalClipThreshold = 1000;
    std::uint32_t histogramBinCount = 256;  // 0 turns the equalisation off
    float sampleRate = 11025;               // Hz
    std::uint32_t log2FrameSamples = 15;
    bool halfDctMode = true;                  // halve a frame's rate before its DCT
    std::uint32_t frameSampleOffset = 11264;  // the hop, at most a frame

    // The lower and the upper edge of each band in Hz, below the highest frequency of the DCT.
    std::vector<float> bandList;

    std::uint32_t frameCount = 12;        // frames that complete a fingerprint; 0 is no limit
    std::uint32_t minFrameCount = 2;      // at least 2
    std::uint32_t frameOffset = 0;        // frames passed over at the start
    std::uint32_t scalingFactor = 32768;  // at most 65535
};

// The defaults above, and 15 bands from 0 to 2700 Hz. Throws std::bad_alloc.
TessimoConfig tessimo_config_create_default();

std::span<const float> tessimo_config_get_band_list(const TessimoConfig& config);

}  // namespace zpsdk::tessimo
