// What the user is told about each algorithm.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "audio_file.h"

namespace example {

struct Algorithm {
    const char* name;
    const char* purpose;
    const char* rates;  // null for a name that can't be run on a file
    const char* least;  // the least audio that gives a result, "2.7 s of sound"
};

constexpr std::string_view kClassifierName = "ACR";

// In any case; null for an unknown name.
const Algorithm* findAlgorithm(const char* name);

void listAlgorithms(std::ostream& out);

// The likely reason, and the remedy, if the algorithm doesn't open for this file.
std::string explainRefusal(const Algorithm& algorithm, const AudioFile& file);

// Why the audio that was read gave no result, from the stream's ZPSDK_DSP_END_ flags.
std::string explainNoResult(const Algorithm& algorithm, const AudioFile& file,
                            std::uint32_t endFlags);

}  // namespace example
