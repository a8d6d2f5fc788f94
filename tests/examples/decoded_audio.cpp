// usage: decoded_audio FILE SAMPLES
//        decoded_audio --compare SAMPLES REFERENCE CHANNELS TOLERANCE
// The first writes what zpdsp decodes of FILE ("-" for standard input) to SAMPLES, as 16-bit
// little-endian interleaved samples, and prints its rate and channels, then the frames read; where
// zpdsp stops with a sentence, it prints that on standard error as zpdsp does, and exits 1, with
// the samples read until then written. The second compares two such decodings, the other reader's
// in REFERENCE: it prints the frames of each and the first frame of their common length at which
// they differ, or -1. With a TOLERANCE of 0 each sample may differ by one step, which the rounding
// of another reader gives; with more, as lossy decoders differ, each run of frames may differ by
// that share of its loudness (RMS).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_file.h"

namespace {

constexpr std::size_t kFramesPerRead = 4096;
// The frames compared at once where the readers are lossy, and the difference below which any
// run agrees: quiet runs differ most for their loudness.
constexpr std::size_t kFramesPerRun = 1024;
constexpr double kQuietestDifference = 64;

int decode(const std::string& path, const std::string& samples) {
    std::ofstream out(samples, std::ios::binary);
    std::vector<char> bytes;
    std::int64_t frames = 0;
    int status = EXIT_SUCCESS;
    try {
        example::AudioFile file(path);
        std::cout << file.sampleRate() << ' ' << file.channels() << std::endl;
        for (auto read = file.read(kFramesPerRead); !read.empty();
             read = file.read(kFramesPerRead)) {
            bytes.clear();
            for (const std::int16_t sample : read) {
                const auto bits = static_cast<std::uint16_t>(sample);
                bytes.push_back(static_cast<char>(bits & 0xffU));
                bytes.push_back(static_cast<char>(bits >> 8U));
            }
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            frames += static_cast<std::int64_t>(read.size() / file.channels());
        }
    } catch (const std::exception& failure) {
        std::cerr << "zpdsp: " << failure.what() << '\n';
        status = EXIT_FAILURE;
    }
    std::cout << frames << '\n';
    return status;
}

std::vector<std::int16_t> samplesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t index = 0; index < samples.size(); ++index) {
        samples[index] = static_cast<std::int16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8U);
    }
    return samples;
}

// The first frame, in the length that both have, of a run in which they differ; -1 for none.
std::int64_t firstDifference(const std::vector<std::int16_t>& ours,
                             const std::vector<std::int16_t>& theirs, std::size_t channels,
                             double tolerance) {
    const std::size_t frames = std::min(ours.size(), theirs.size()) / channels;
    const std::size_t run = tolerance == 0 ? 1 : kFramesPerRun;
    for (std::size_t start = 0; start < frames; start += run) {
        const std::size_t end = std::min(start + run, frames) * channels;
        double difference = 0;
        double loudness = 0;
        for (std::size_t index = start * channels; index < end; ++index) {
            const double step = ours[index] - theirs[index];
            if (tolerance == 0 && std::abs(step) > 1) {
                return static_cast<std::int64_t>(start);
            }
            difference += step * step;
            const double sample = theirs[index];
            loudness += sample * sample;
        }
        if (tolerance > 0 &&
            std::sqrt(difference) >
                std::max(tolerance * std::sqrt(loudness),
                         kQuietestDifference * std::sqrt(static_cast<double>(end - start)))) {
            return static_cast<std::int64_t>(start);
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3) {
        return decode(argv[1], argv[2]);
    }
    if (argc != 6 || std::string(argv[1]) != "--compare") {
        std::cerr << "usage: decoded_audio FILE SAMPLES\n"
                     "       decoded_audio --compare SAMPLES REFERENCE CHANNELS TOLERANCE\n";
        return 2;
    }
    const auto ours = samplesOf(argv[2]);
    const auto theirs = samplesOf(argv[3]);
    const auto channels = static_cast<std::size_t>(std::max(1, std::atoi(argv[4])));
    std::cout << ours.size() / channels << ' ' << theirs.size() / channels << ' '
              << firstDifference(ours, theirs, channels, std::atof(argv[5])) << '\n';
    return EXIT_SUCCESS;
}
