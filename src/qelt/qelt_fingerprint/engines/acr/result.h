// What the classifier says about a stream. The record's bytes are the data of a block, so its
// layout is fixed (docs/formats/acr.md).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zpsdk::acr {

// A code has the bits of the wider classes that it belongs to. The classifier gives only none,
// trueSilence, nonPitched, speech and music.
enum class AudioClass : std::uint32_t {
    none = 0,
    silence = 0x1000000,
    trueSilence = 0x1000002,
    relativeSilence = 0x1000004,
    audible = 0x2000000,
    nonPitched = 0x2010000,
    pitched = 0x2020000,
    speech = 0x2020100,
    music = 0x2020200,
};

// The share of each class among the frames of the last three seconds.
struct ClassRatios {
    float silence = 0;
    float nonPitched = 0;
    float speech = 0;
    float music = 0;
};

constexpr double kNoTime = -1;

// In seconds from the start of the stream.
struct TransitionTimes {
    double start = 0;  // kNoTime unless a transition was found
    double end = 0;
    double lastFrame = 0;  // kNoTime unless the detector ran
};

struct AcrResult {
    AudioClass audioClass = AudioClass::none;
    float quietShare = 0;  // of the last three seconds, far below the stream's usual level
    float quietRunSeconds = 0;
    ClassRatios ratios;
    std::uint32_t channelChanged = 0;  // 1 or 0
    TransitionTimes channelChange;
    std::uint32_t contentChanged = 0;
    std::uint32_t reserved = 0;
    TransitionTimes contentChange;
};

static_assert(sizeof(AcrResult) == 88 && offsetof(AcrResult, channelChange) == 32 &&
              offsetof(AcrResult, contentChange) == 64);

}  // namespace zpsdk::acr
