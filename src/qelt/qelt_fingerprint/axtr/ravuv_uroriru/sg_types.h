// The vocabulary of the ravuv uroriru: channel configurations, windows and domains, and the records
// that describe a stream of blocks and what a module takes and gives.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace vovezove {

// One pointer per channel, in the order of the channel layout.
using ChannelBlock = const float* const*;

enum class ESGChannelConfig : std::uint32_t {
    mono = 1,
    stereo = 2,
    lcr = 4,
    quad = 8,
    lcrs = 16,
    surround50 = 32,
    surround51 = 64,
    surround60 = 128,
    surround61 = 256,
    surround70 = 512,
    surround71 = 1024,
};

enum class ESGWindowType : std::uint32_t {
    none = 1,
    bartlettHann = 2,
    blackman1 = 4,
    blackman2 = 8,
    blackmanHarris = 16,
    blackmanNuttall = 32,
    blackmanCosine = 64,
    dolphChebyshev = 128,
    flatTop = 256,
    gaussian = 512,
    hamming = 1024,
    hann = 2048,
    kaiser = 4096,
    lanczos = 8192,
    triangular = 16384,
    tukey = 32768,
};

enum class ESGInputDomain : std::uint32_t {
    time = 1,
    windowedTime = 2,
    fourier = 3,  // packed: DC, Nyquist, then the real and imaginary part of each bin between
    powerSpectrum = 4,
};

enum class ESGChannelPosition : std::int32_t {
    none = -1,
    frontLeft = 0,
    frontRight = 1,
    center = 2,
    rearCenter = 3,
    rearLeft = 4,
    rearRight = 5,
    sideLeft = 6,
    sideRight = 7,
    subWoofer = 8,
};

enum class ESGDataType : std::uint32_t {
    int8 = 1,
    uint8 = 2,
    int16 = 3,
    uint16 = 4,
    int32 = 5,
    uint32 = 6,
    float32 = 7,
    eightBytes = 8,
};

// Channel configurations and window types are single bits, and a mask is a set of them.
template <typename Bit>
concept MaskBit = std::same_as<Bit, ESGChannelConfig> || std::same_as<Bit, ESGWindowType>;

template <MaskBit Bit, std::same_as<Bit>... More>
constexpr std::uint32_t maskOf(Bit first, More... more) {
    return (static_cast<std::uint32_t>(first) | ... | static_cast<std::uint32_t>(more));
}

template <MaskBit Bit>
constexpr bool maskHas(std::uint32_t mask, Bit bit) {
    return (mask & maskOf(bit)) != 0;
}

constexpr std::uint32_t kAllChannelConfigs = 2047;
constexpr std::uint32_t kAllWindowTypes = 65535;

// The window parameter counts for these types only, wherever it is compared or kept.
constexpr bool takesParameter(ESGWindowType type) {
    using enum ESGWindowType;
    return maskHas(maskOf(blackman2, dolphChebyshev, gaussian, kaiser, tukey), type);
}

// The blocks that flow from one node of the graph to the next.
struct StreamSpec {
    ESGInputDomain domain = ESGInputDomain::time;
    ESGWindowType windowType = ESGWindowType::none;
    float windowParameter = 0;
    ESGChannelConfig channelConfig = ESGChannelConfig::mono;
    std::size_t length = 0;        // values per channel; for a power spectrum, its bins
    std::size_t zeroPadding = 0;   // zeros appended to the time signal behind the block
    std::uint32_t sampleRate = 0;  // Hz
    float overlapFraction = 0;     // the share of a slice that the next one repeats
};

// The streams that a module accepts.
struct InputSpec {
    ESGInputDomain domain = ESGInputDomain::time;
    std::uint32_t windowMask = maskOf(ESGWindowType::none);
    float windowParameter = 0;
    std::uint32_t channelMask = maskOf(ESGChannelConfig::mono);
    std::size_t length = 0;
    std::size_t zeroPadding = 0;
    std::uint32_t minSampleRate = 0;
    std::uint32_t maxSampleRate = 0;
    float overlapFraction = 0;
};

struct OutputSpec {
    std::size_t maxFramesPerOutput = 1;
};

constexpr float kUnknownFramePeriod = -1;

// One output frame of a module.
struct FeatureSpec {
    ESGDataType dataType = ESGDataType::float32;
    float framePeriod = kUnknownFramePeriod;  // seconds; known once the module is initialised
    std::size_t bytesPerFrame = 0;
};

// Each gives "unknown" for a value that is none of the enumerators.
const char* channelConfigName(ESGChannelConfig config);
const char* windowTypeName(ESGWindowType type);
const char* inputDomainName(ESGInputDomain domain);
const char* channelPositionName(ESGChannelPosition position);

// In bytes; 0 for a value that is none of the enumerators.
std::size_t dataTypeSize(ESGDataType type);

}  // namespace vovezove
