// What zpdsp knows of each algorithm: what it gives, the rates it takes and the least audio that
// gives a result, as numbers, and the sentences that are made from them.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace example {

// The rates that an algorithm takes besides those it lists.
enum class RateRule {
    listed,         // none
    tessimo,        // any from 87 Hz to 500 kHz (and most up to 11.2896 MHz)
    simpleTo44100,  // any whose ratio to 44100 Hz, in lowest terms, has no term above 1000
    simpleTo5512,   // likewise for 5512 Hz
};

// What the least audio counts.
enum class Counting {
    audio,
    sound,           // not silence
    fromFirstSound,  // audio from the end of the leading silence
};

// TVR5 pads the end of a stream by an amount that shrinks as the audio grows, so a length may give
// no result where a shorter one gives one. Its least audio is the least from which every length
// does, which the rate and the channels set.
struct LeastAtRate {
    std::uint32_t rate;
    std::uint32_t monoFrames;
    std::uint32_t stereoFrames;
};

struct Algorithm {
    const char* name;
    const char* purpose;
    std::span<const std::uint32_t> rates;  // with no rule either, a name that takes no audio
    RateRule rule = RateRule::listed;
    // The least audio that gives a result, the first of these that is set; with none, any will do.
    std::uint32_t leastMs = 0;  // at every rate
    Counting counting = Counting::audio;
    std::uint32_t leastHops = 0;         // of the classifier, whose hop the rate sets
    std::span<const LeastAtRate> table;  // for every rate that it takes
};

constexpr std::string_view kClassifierName = "ACR";

// In any case; null for an unknown name.
const Algorithm* findAlgorithm(const char* name);

std::span<const Algorithm> allAlgorithms();

bool takesAudio(const Algorithm& algorithm);
bool takesRate(const Algorithm& algorithm, std::uint32_t rate);

// In frames of audio at that rate.
std::uint64_t leastFrames(const Algorithm& algorithm, std::uint32_t rate, std::uint32_t channels);

// A row for each name, and a note on the classifier's.
void listAlgorithms(std::ostream& out);

// What the sentences say of the audio.
struct Audio {
    std::string_view name;
    std::uint32_t sampleRate;
    std::uint32_t channels;
    double secondsRead;
    // The commands that convert the file to 44100 Hz, mix it down to two channels, and do both,
    // with IN and OUT.wav for the names.
    std::string_view toRate;
    std::string_view toStereo;
    std::string_view toStereoAndRate;
};

// The likely reason, and the remedy, if the algorithm doesn't open for this audio.
std::string explainRefusal(const Algorithm& algorithm, const Audio& audio);

// Why the audio that was read gave no result, from the stream's ZPSDK_DSP_END_ flags.
std::string explainNoResult(const Algorithm& algorithm, const Audio& audio, std::uint32_t endFlags);

}  // namespace example
