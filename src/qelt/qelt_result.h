// Result codes: a severity, the package that raised the code, and a number.
#pragma once

#include <cstdint>

#include "zpsdk/result.h"

namespace zpsdk {

using ResultCode = zpsdk_result;

enum class Package : std::uint8_t {
    thread = 0x02,
    string = 0x05,
    compression = 0x07,
    xml = 0x0c,
    containers = 0x0d,
    base64 = 0x0f,
    fingerprint = 0x18,
    spinLock = 0x1f,
    sdk = 0x31,       // a log area only
    counters = 0x35,  // a log area only
    dsp = 0xa1,
};

// What went wrong. A number means the same in every package.
enum class Reason : std::uint16_t {
    invalidArgument = 0x0001,
    outOfMemory = 0x0002,
    notFound = 0x0003,
    notInitialized = 0x0007,
    bufferTooSmall = 0x0008,
    startFailed = 0x000a,
    alreadyExists = 0x000b,  // in the support library; above it, the number means unsupported
    internalFailure = 0x003d,
    endOfStream = 0x0049,
    versionMismatch = 0x00c2,
    corruptData = 0x00c3,
    unknownCompression = 0x0240,
    noThreadSlot = 0x0282,
    unknownHandle = 0x0320,
    wrongHandle = 0x0321,
    notAString = 0x0360,
    outOfRange = 0x0361,
    duplicateKey = 0x0368,
    malformedUtf8 = 0x03a0,
};

constexpr ResultCode kOk = ZPSDK_SUCCESS;

// A package on its own, as log lines without a result carry it.
constexpr ResultCode areaCode(Package package) {
    return static_cast<ResultCode>(package) << 16;
}

constexpr ResultCode errorCode(Package package, Reason reason) {
    return 0x90000000 | areaCode(package) | static_cast<ResultCode>(reason);
}

// A result that the caller may treat as information.
constexpr ResultCode softCode(Package package, Reason reason) {
    return 0x10000000 | areaCode(package) | static_cast<ResultCode>(reason);
}

constexpr bool isError(ResultCode code) {
    return ZPSDK_IS_ERROR(code);
}

constexpr Package packageOf(ResultCode code) {
    return static_cast<Package>(code >> 16);
}

constexpr Reason reasonOf(ResultCode code) {
    return static_cast<Reason>(code);
}

// Hands a value to a caller who may not have asked for it.
template <typename T, typename Value>
constexpr void setOptional(T* out, const Value& value) {
    if (out != nullptr) {
        *out = value;
    }
}

}  // namespace zpsdk
