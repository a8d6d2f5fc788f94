// What a stream is opened with, and the codes that the engine answers.
#pragma once

#include <cstdint>

namespace zpsdk::tvr5 {

enum class Status : std::int32_t {
    ok = 0,
    outOfMemory = 2,
    noAnalysisState = 3,  // after a reset that failed
    unsupported = 4,
    insufficientAudio = 5,
    invalidState = 8,
    invalidArgument = 11,
    unsupportedSampleType = 12,
};

// Floats are on the scale of the integers: full scale is 32768.
enum class SampleType : std::uint32_t { integer16 = 1, float32 = 2 };

struct Tvr5Settings {
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;  // Hz
    std::uint32_t bitsPerSample = 0;
    SampleType sampleType = SampleType::integer16;
};

}  // namespace zpsdk::tvr5
