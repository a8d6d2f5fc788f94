// Measures, compares and validates the records that describe streams and modules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_meta_data.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_status.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_types.h"

namespace vovezove {

class CModuleInterface;

// The samples of audio behind one block, without its zero padding. Throws SG_InvalidArgument when
// the padding leaves none.
std::size_t temporalLength(const StreamSpec& stream);
std::size_t temporalLength(const InputSpec& input);

// Seconds from one block to the next. kUnknownFramePeriod for null, without a sample rate, and when
// the padding is not below the length field, even if that counts the bins of a power spectrum.
float framePeriod(const StreamSpec* stream);

// False for NaN.
constexpr bool isValidOverlap(float overlapFraction) {
    return overlapFraction >= 0 && overlapFraction < 1;
}

// Rates compare as signed numbers, which puts absurdly high ones below every real one.
constexpr std::int32_t signedRate(std::uint32_t sampleRate) {
    return static_cast<std::int32_t>(sampleRate);
}

bool acceptsSampleRate(const InputSpec& input, std::uint32_t sampleRate);

bool isStreamCompatible(const StreamSpec& stream, const InputSpec& input);
bool isStreamCompatible(const StreamSpec* stream, const InputSpec* input);  // false for null

bool streamSpecEquals(const StreamSpec& a, const StreamSpec& b);

// The status of the first check that fails.
ESGStatus validateInputSpec(const InputSpec& input);

// How the error list reports a status of validation.
ESGStatus toErrorListCode(ESGStatus code);

// These throw SG_InvalidArgument for a null module and SG_SpecError when it has no such record.
const InputSpec& checkedInputSpec(const CModuleInterface* module);
const OutputSpec& checkedOutputSpec(const CModuleInterface* module);
const FeatureSpec& checkedFeatureSpec(const CModuleInterface* module);
const MetaData& checkedMetaData(CModuleInterface* module);

// These throw SG_SpecError when what arrives at a node is not what the node was built for. A node
// built for length 0 takes any length.
void checkChannelConfig(const StreamSpec& arriving, const StreamSpec& expected);
void checkDomain(const StreamSpec& arriving, const StreamSpec& expected);
void checkLength(const StreamSpec& arriving, const StreamSpec& expected);
void checkSampleRate(const StreamSpec& arriving, const StreamSpec& expected);

}  // namespace vovezove
