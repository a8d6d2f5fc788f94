/*
 * Translates the status codes of the ravuv uroriru into the extractor's own result codes. Two
 * tables are needed because the same status means different things by where it came from:
 * invalidArgument from an operation stays invalidArgument, while from a module it becomes
 * invalidSetting.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_result.h"

namespace axtr {

using vovezove::ESGStatus;

// Statuses without a case of their own end as exception. That includes allocationFailure, which
// only the module table turns into outOfMemory.
EAXtrResult fromRavuvUroriruResult(ESGStatus status) {
    switch (status) {
        case ESGStatus::success: return EAXtrResult::success;
        case ESGStatus::invalidChannelConfig: return EAXtrResult::unsupportedInput;
        case ESGStatus::moduleNotInitialized: return EAXtrResult::moduleNotInitialized;
        case ESGStatus::invalidArgument: return EAXtrResult::invalidArgument;
        case ESGStatus::moduleError:
        case ESGStatus::graphNotBuildable:
        case ESGStatus::nullChannelArray:
        case ESGStatus::nullInputSpec:
        case ESGStatus::nullOutputSpec:
        case ESGStatus::nullFeatureSpec:
        case ESGStatus::invalidInputSpec:
        case ESGStatus::nullMetaData: return EAXtrResult::moduleError;
        case ESGStatus::streamMismatch:
        case ESGStatus::moduleAlreadyLinked:
        case ESGStatus::moduleNotLinked:
        case ESGStatus::listenerNotLinked: return EAXtrResult::unknownId;
        case ESGStatus::wrongState: return EAXtrResult::wrongState;
        case ESGStatus::nullArgument: return EAXtrResult::nullData;
        default: return EAXtrResult::exception;
    }
}

// Here an unlisted code ends as moduleError, since the code is about one module and not the call.
// moduleNotInitialized becomes wrongState, unlike in the table above.
EAXtrResult fromModuleErrorCode(ESGStatus code) {
    switch (code) {
        case ESGStatus::success: return EAXtrResult::success;
        case ESGStatus::allocationFailure: return EAXtrResult::outOfMemory;
        case ESGStatus::moduleNotInitialized:
        case ESGStatus::noOutputBuffer: return EAXtrResult::wrongState;
        case ESGStatus::invalidArgument:
        case ESGStatus::windowTypeRefused:
        case ESGStatus::windowParameterRefused: return EAXtrResult::invalidSetting;
        case ESGStatus::unsupportedChannelConfig:
        case ESGStatus::incompatibleStream:
        case ESGStatus::resamplingRatioTooLarge: return EAXtrResult::unsupportedInput;
        default: return EAXtrResult::moduleError;
    }
}

}  // namespace axtr
