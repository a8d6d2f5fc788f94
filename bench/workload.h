// What the benchmark runs, and how it is timed.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dsp_client.h"

namespace bench {

// 16-bit PCM.
struct Audio {
    [[nodiscard]] double seconds() const {
        return static_cast<double>(samples.size()) / channels / sampleRate;
    }

    std::uint32_t sampleRate;
    std::uint32_t channels;
    std::vector<std::int16_t> samples;
};

// How much of the audio a stream is given: the audio once, or over and over for a while.
struct Length {
    double seconds = 0;  // 0 for the audio once
    // Called after each time through the audio, with the seconds written so far.
    std::function<void(double)> afterPass = [](double) {};
};

// One whole stream, from begin to retrieve, in writes of 16 KiB. The name "ACR" is the classifier
// with both detectors. `afterWrites` is called before the stream is ended.
void runStream(
    const example::Module& module, const char* algorithm, const Audio& audio,
    const std::function<void()>& afterWrites = [] {}, const Length& length = {});

// The yardstick: zlib compressing the same bytes at level 1.
void runYardstick(const Audio& audio);

// The processor time of the fastest of several runs.
double bestSeconds(const std::function<void()>& work);

// The throughput of eight threads, each running streams, over that of eight processes.
double threadsAgainstProcesses(const std::function<void()>& stream);

}  // namespace bench
