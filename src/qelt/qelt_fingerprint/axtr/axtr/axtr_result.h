// The extractor's result codes, and how the codes of the ravuv uroriru turn into them.
#pragma once

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_status.h"

namespace axtr {

enum class EAXtrResult : int {
    success = 0,
    unsupportedInput = -2,  // the channel layout or the sample rate
    moduleNotInitialized = -3,
    invalidArgument = -4,
    moduleError = -5,
    alreadyPresent = -6,
    notPresent = -7,
    wrongState = -8,
    nullData = -9,
    exception = -10,
    unknownId = -11,
    outOfMemory = -12,
    invalidSetting = -13,
    noQuantizer = -14,
    missingChannelDescription = -15,
    unknownHandle = -16,
    featureNotAccepted = -17,
};

constexpr bool failed(EAXtrResult result) {
    return result != EAXtrResult::success;
}

// The latest failure stands.
constexpr EAXtrResult combineResults(EAXtrResult earlier, EAXtrResult later) {
    return failed(later) ? later : earlier;
}

// For what an operation of the ravuv uroriru returns.
EAXtrResult fromRavuvUroriruResult(vovezove::ESGStatus status);

// For an entry of the error list, or the code that a module's constructor throws.
EAXtrResult fromModuleErrorCode(vovezove::ESGStatus code);

}  // namespace axtr
