// The status codes of the ravuv uroriru, its modules, its exceptions and its error list.
#pragma once

#include <cstdint>

namespace vovezove {

// A number means different things depending on who gives it, so it has a name for each meaning.
enum class ESGStatus : std::uint32_t {
    success = 0,

    // From the facade, the graph and their exceptions.
    invalidChannelConfig = 1,
    invalidArgument = 3,
    moduleError = 4,
    graphNotBuildable = 5,
    streamMismatch = 7,
    wrongState = 8,
    nullInputSpec = 9,
    nullOutputSpec = 10,
    nullFeatureSpec = 11,
    nullMetaData = 13,
    nullArgument = 14,
    moduleAlreadyLinked = 15,
    moduleNotLinked = 16,
    listenerNotLinked = 17,
    quantizerFailure = 18,
    otherException = 19,

    // From validateInputSpec().
    invalidWindowMask = 9,
    invalidWindowParameter = 10,
    invalidChannelMask = 11,
    invalidRateRange = 12,
    zeroSampleRate = 13,
    invalidOverlap = 14,
    zeroPaddingTooLarge = 15,

    // From modules and their broadcasters, which also use invalidArgument.
    allocationFailure = 1,
    moduleNotInitialized = 2,
    noOutputBuffer = 4,
    nullChannelArray = 6,
    emptyOutputBuffer = 16,
    unsupportedChannelConfig = 17,
    incompatibleStream = 18,
    frequencyRangeRefused = 19,
    outputTooLarge = 23,
    outputNotReleased = 23,
    alreadyInitialized = 23,
    noOutputPending = 24,
    deliveryRefused = 25,
    positionNotInLayout = 26,
    moduleException = 27,

    // Found in the error list only, beside the codes of modules.
    missingInputSpec = 7,
    invalidInputSpec = 12,
    resamplingRatioTooLarge = 19,
    windowTypeRefused = 20,
    windowParameterRefused = 21,
    otherFailure = 27,
};

}  // namespace vovezove
