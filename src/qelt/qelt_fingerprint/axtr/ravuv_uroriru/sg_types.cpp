#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {
namespace {

constexpr const char* kUnknownName = "unknown";

}  // namespace

const char* channelConfigName(ESGChannelConfig config) {
    switch (config) {
        case ESGChannelConfig::mono: return "mono";
        case ESGChannelConfig::stereo: return "stereo";
        case ESGChannelConfig::lcr: return "LCR";
        case ESGChannelConfig::quad: return "quad";
        case ESGChannelConfig::lcrs: return "LCRS";
        case ESGChannelConfig::surround50: return "5.0";
        case ESGChannelConfig::surround51: return "5.1";
        case ESGChannelConfig::surround60: return "6.0";
        case ESGChannelConfig::surround61: return "6.1";
        case ESGChannelConfig::surround70: return "7.0";
        case ESGChannelConfig::surround71: return "7.1";
    }
    return kUnknownName;
}

const char* windowTypeName(ESGWindowType type) {
    switch (type) {
        case ESGWindowType::none: return "none";
        case ESGWindowType::bartlettHann: return "bartlett_hann";
        case ESGWindowType::blackman1: return "blackman_1";
        case ESGWindowType::blackman2: return "blackman_2";
        case ESGWindowType::blackmanHarris: return "blackman_harris";
        case ESGWindowType::blackmanNuttall: return "blackman_nuttal";
        case ESGWindowType::blackmanCosine: return "blackman_cosine";
        case ESGWindowType::dolphChebyshev: return "dolph_chebyshev";
        case ESGWindowType::flatTop: return "flat_top";
        case ESGWindowType::gaussian: return "gaussian";
        case ESGWindowType::hamming: return "hamming";
        case ESGWindowType::hann: return "hann";
        case ESGWindowType::kaiser: return "kaiser";
        case ESGWindowType::lanczos: return "lanczos";
        case ESGWindowType::triangular: return "triangular";
        case ESGWindowType::tukey: return "tukey";
    }
    return kUnknownName;
}

const char* inputDomainName(ESGInputDomain domain) {
    switch (domain) {
        case ESGInputDomain::time: return "time";
        case ESGInputDomain::windowedTime: return "windowed_time";
        case ESGInputDomain::fourier: return "fourier";
        case ESGInputDomain::powerSpectrum: return "power_spectrum";
    }
    return kUnknownName;
}

const char* channelPositionName(ESGChannelPosition position) {
    switch (position) {
        case ESGChannelPosition::none: return "none";
        case ESGChannelPosition::frontLeft: return "front_left";
        case ESGChannelPosition::frontRight: return "front_right";
        case ESGChannelPosition::center: return "center";
        case ESGChannelPosition::rearCenter: return "rear_center";
        case ESGChannelPosition::rearLeft: return "rear_left";
        case ESGChannelPosition::rearRight: return "rear_right";
        case ESGChannelPosition::sideLeft: return "side_left";
        case ESGChannelPosition::sideRight: return "side_right";
        case ESGChannelPosition::subWoofer: return "sub_woofer";
    }
    return kUnknownName;
}

std::size_t dataTypeSize(ESGDataType type) {
    switch (type) {
        case ESGDataType::int8:
        case ESGDataType::uint8: return 1;
        case ESGDataType::int16:
        case ESGDataType::uint16: return 2;
        case ESGDataType::int32:
        case ESGDataType::uint32:
        case ESGDataType::float32: return 4;
        case ESGDataType::eightBytes: return 8;
    }
    return 0;
}

}  // namespace vovezove
