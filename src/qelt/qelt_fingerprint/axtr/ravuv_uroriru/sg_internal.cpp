/*
 * Measures blocks in samples, decides whether a stream suits a module, and checks the records that
 * either side hands over. One conversion from the length field to samples underlies
 * temporalLength(), framePeriod() and validateInputSpec(), so time and power spectrum records are
 * measured alike. The comparisons answer true or false and validation answers with a status,
 * whereas the checked accessors and the check functions throw, which lets their callers carry on
 * without a test of their own. No state is kept between calls.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"

namespace vovezove {
namespace {

// The samples behind a block, zero padding included.
template <typename Spec>
std::size_t paddedLength(const Spec& spec) {
    // A power spectrum of n bins stands for 2 * (n - 1) samples, so 513 bins give 1024. Testing
    // for length 0 first keeps the subtraction from going below zero.
    const bool countsBins = spec.domain == ESGInputDomain::powerSpectrum && spec.length > 0;
    return countsBins ? 2 * (spec.length - 1) : spec.length;
}

template <typename Spec>
std::size_t unpaddedLength(const Spec& spec) {
    // This must precede the subtraction below, which could otherwise wrap around. Equality is
    // refused too, so the result is at least 1: 513 bins with a padding of 24 leave 1000 samples.
    if (spec.zeroPadding >= paddedLength(spec)) {
        throw SG_InvalidArgument("Zero Padding must be less than temporal input length");
    }
    return paddedLength(spec) - spec.zeroPadding;
}

bool acceptsWindow(const InputSpec& input, const StreamSpec& stream) {
    // A mask of exactly none takes just an unwindowed stream. With any other mask the type must be
    // in it, and the parameter counts only for types that take one.
    if (input.windowMask == maskOf(ESGWindowType::none)) {
        return stream.windowType == ESGWindowType::none;
    }
    return maskHas(input.windowMask, stream.windowType) &&
           (!takesParameter(stream.windowType) || stream.windowParameter == input.windowParameter);
}

template <typename Module>
Module& checkedModule(Module* module) {
    if (module == nullptr) {
        throw SG_InvalidArgument("Invalid NULL module pointer");
    }
    return *module;
}

// The field is missingRecord whichever record is absent, so a handler tells them apart by the
// status and the message.
template <typename Record>
const Record& checkedRecord(const Record* record, const char* message, ESGStatus code) {
    if (record == nullptr) {
        throw SG_SpecError(message, code, SpecField::missingRecord);
    }
    return *record;
}

// The status is the same for every mismatch; the field says which property differed.
void checkMatch(bool matches, const char* message, SpecField field) {
    if (!matches) {
        throw SG_SpecError(message, ESGStatus::streamMismatch, field);
    }
}

}  // namespace

std::size_t temporalLength(const StreamSpec& stream) {
    return unpaddedLength(stream);
}

std::size_t temporalLength(const InputSpec& input) {
    return unpaddedLength(input);
}

float framePeriod(const StreamSpec* stream) {
    // The rate is tested here because it is the divisor below.
    if (stream == nullptr || stream->zeroPadding >= stream->length || stream->sampleRate < 1) {
        return kUnknownFramePeriod;
    }
    // The step between blocks is the unpadded length less the overlap. For a time stream of length
    // 1024, padding 24, overlap 0.5 and rate 8000 that is 1000 * 0.5 / 8000 = 0.0625 seconds.
    const float samples =
        static_cast<float>(paddedLength(*stream)) - static_cast<float>(stream->zeroPadding);
    return samples * (1 - stream->overlapFraction) / static_cast<float>(stream->sampleRate);
}

bool acceptsSampleRate(const InputSpec& input, std::uint32_t sampleRate) {
    // Both limits are inclusive. A rate of 3000000000 turns negative as a signed number and so
    // fails a minimum of 8000.
    return signedRate(input.minSampleRate) <= signedRate(sampleRate) &&
           signedRate(sampleRate) <= signedRate(input.maxSampleRate);
}

bool isStreamCompatible(const StreamSpec& stream, const InputSpec& input) {
    // The length fields can be compared raw because the domains are already known to be equal, so
    // both count the same thing. The overlap must match exactly, without tolerance for rounding.
    return stream.domain == input.domain && acceptsWindow(input, stream) &&
           maskHas(input.channelMask, stream.channelConfig) && stream.length == input.length &&
           stream.zeroPadding == input.zeroPadding && acceptsSampleRate(input, stream.sampleRate) &&
           stream.overlapFraction == input.overlapFraction;
}

bool isStreamCompatible(const StreamSpec* stream, const InputSpec* input) {
    return stream != nullptr && input != nullptr && isStreamCompatible(*stream, *input);
}

// Unlike isStreamCompatible(), this wants one exact rate and window. Streams whose parameters
// differ still count as equal when their window type takes none.
bool streamSpecEquals(const StreamSpec& a, const StreamSpec& b) {
    return a.domain == b.domain && a.windowType == b.windowType &&
           (!takesParameter(a.windowType) || a.windowParameter == b.windowParameter) &&
           a.channelConfig == b.channelConfig && a.length == b.length &&
           a.zeroPadding == b.zeroPadding && a.sampleRate == b.sampleRate &&
           a.overlapFraction == b.overlapFraction;
}

ESGStatus validateInputSpec(const InputSpec& input) {
    if (input.windowMask > kAllWindowTypes) {
        return ESGStatus::invalidWindowMask;
    }
    if (input.channelMask == 0 || input.channelMask > kAllChannelConfigs) {
        return ESGStatus::invalidChannelMask;
    }
    if (input.minSampleRate == 0 || input.maxSampleRate == 0) {
        return ESGStatus::zeroSampleRate;
    }
    // The comparison is signed, as in acceptsSampleRate(): limits of 8000 and 3000000000 are
    // refused because the upper one turns negative.
    if (signedRate(input.maxSampleRate) < signedRate(input.minSampleRate)) {
        return ESGStatus::invalidRateRange;
    }
    if (!isValidOverlap(input.overlapFraction)) {
        return ESGStatus::invalidOverlap;
    }
    // Length 0 fails here with any padding, and so does a power spectrum of one bin, since both
    // stand for 0 samples. A record that passes therefore gives temporalLength() something to
    // return.
    if (input.zeroPadding >= paddedLength(input)) {
        return ESGStatus::zeroPaddingTooLarge;
    }
    return ESGStatus::success;
}

ESGStatus toErrorListCode(ESGStatus code) {
    switch (code) {
        case ESGStatus::success: return ESGStatus::success;
        case ESGStatus::wrongState:
        case ESGStatus::invalidChannelMask:
        case ESGStatus::invalidRateRange:
        case ESGStatus::zeroSampleRate:
        case ESGStatus::invalidOverlap:
        case ESGStatus::zeroPaddingTooLarge:
        case ESGStatus::moduleNotLinked: return ESGStatus::invalidInputSpec;
        case ESGStatus::invalidWindowMask: return ESGStatus::windowTypeRefused;
        case ESGStatus::invalidWindowParameter: return ESGStatus::windowParameterRefused;
        case ESGStatus::otherException: return ESGStatus::nullArgument;
        // Any status without a case above, streamMismatch for one, is reported as otherFailure.
        default: return ESGStatus::otherFailure;
    }
}

// The module is tested before it is asked for its record. The reference is to the module's own
// record, so it must not be kept longer than the module.
const InputSpec& checkedInputSpec(const CModuleInterface* module) {
    return checkedRecord(checkedModule(module).getInputSpec(), "Null input spec pointer",
                         ESGStatus::nullInputSpec);
}

const OutputSpec& checkedOutputSpec(const CModuleInterface* module) {
    return checkedRecord(checkedModule(module).getOutputSpec(), "Null output spec pointer",
                         ESGStatus::nullOutputSpec);
}

const FeatureSpec& checkedFeatureSpec(const CModuleInterface* module) {
    return checkedRecord(checkedModule(module).getFeatureSpec(), "Null feature spec pointer",
                         ESGStatus::nullFeatureSpec);
}

// The module is not const here because getMetaData() may have to rebuild its record.
const MetaData& checkedMetaData(CModuleInterface* module) {
    return checkedRecord(checkedModule(module).getMetaData(), "Null meta data pointer",
                         ESGStatus::nullMetaData);
}

void checkChannelConfig(const StreamSpec& arriving, const StreamSpec& expected) {
    checkMatch(arriving.channelConfig == expected.channelConfig, "Mismatched channel configuration",
               SpecField::channelConfig);
}

void checkDomain(const StreamSpec& arriving, const StreamSpec& expected) {
    checkMatch(arriving.domain == expected.domain, "Mismatched input domains", SpecField::domain);
}

void checkLength(const StreamSpec& arriving, const StreamSpec& expected) {
    // Length 0 is a wildcard on the expected side alone: an arriving length of 0 still fails at a
    // node built for 512.
    checkMatch(expected.length == 0 || arriving.length == expected.length,
               "Mismatched input lengths", SpecField::length);
}

void checkSampleRate(const StreamSpec& arriving, const StreamSpec& expected) {
    // A node is built for a single rate, so this tests equality and not the range that a module's
    // input spec allows.
    checkMatch(arriving.sampleRate == expected.sampleRate, "Mismatched sample rates",
               SpecField::sampleRate);
}

}  // namespace vovezove
