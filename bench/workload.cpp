/*
 * Feeds audio to the module as whole streams, and times such work by the processor time it takes.
 * runStream opens a stream, passes the samples through writeAll in pieces, calls back while the
 * stream is still open, and then ends it; one algorithm name goes through a session with a
 * callback instead. runYardstick compresses the same bytes as something to compare with, and
 * bestSeconds can time either.
 */
#include "workload.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>

namespace bench {
namespace {

using example::check;

constexpr std::size_t kWriteBytes = 16384;

template <typename Write>
void writeInPieces(std::span<const std::byte> bytes, Write write) {
    // 40000 bytes go as 16384, 16384 and 7232. What `complete` reports is ignored, so a stream
    // that wants no more is still given the rest.
    for (std::size_t at = 0; at < bytes.size(); at += kWriteBytes) {
        std::uint8_t complete = 0;
        check(write(&bytes[at], std::min(kWriteBytes, bytes.size() - at), &complete),
              "a write failed");
    }
}

// The last time through may stop inside the audio, at a frame's boundary.
template <typename Write>
void writeAll(const Audio& audio, const Length& length, Write write) {
    const auto bytes = std::as_bytes(std::span(audio.samples));
    if (length.seconds == 0) {
        writeInPieces(bytes, write);
        return;
    }
    const std::size_t frameBytes = sizeof(std::int16_t) * audio.channels;
    const auto totalBytes =
        static_cast<std::uint64_t>(length.seconds * audio.sampleRate) * frameBytes;
    for (std::uint64_t written = 0; written < totalBytes;) {
        // With 50 minutes of audio and a length of 2 hours, the passes are of 3000 s, 3000 s and
        // 1200 s.
        const std::size_t pass = std::min<std::uint64_t>(bytes.size(), totalBytes - written);
        writeInPieces(bytes.first(pass), write);
        written += pass;
        length.afterPass(static_cast<double>(written) / frameBytes / audio.sampleRate);
    }
}

void runClassifier(const example::Module& module, const Audio& audio,
                   const std::function<void()>& afterWrites, const Length& length) {
    // Declared before the session, and so destroyed after it, because the callback reaches it
    // through userData.
    zpsdk_dsp_interface table = module.table();
    const auto dropBlock = [](void* userData, DspInterfaceHandle*, FingerprintBlock* block) {
        static_cast<zpsdk_dsp_interface*>(userData)->free_block(block);
    };
    const example::Session session =
        module.classify(audio.sampleRate, audio.channels, dropBlock, &table, "refused");
    writeAll(audio, length, [&](const void* data, std::size_t size, std::uint8_t* complete) {
        return table.write_pcm(session.get(), data, size, 0, complete);
    });
    afterWrites();
}

}  // namespace

void runStream(const example::Module& module, const char* algorithm, const Audio& audio,
               const std::function<void()>& afterWrites, const Length& length) {
    if (algorithm == std::string_view("ACR")) {
        runClassifier(module, audio, afterWrites, length);
        return;
    }
    const example::Stream stream =
        module.begin(algorithm, audio.sampleRate, audio.channels, "refused");
    writeAll(audio, length, [&](const void* data, std::size_t size, std::uint8_t* complete) {
        return zpsdk_dsp_feature_audio_write(stream.get(), data, size, complete);
    });
    afterWrites();
    check(zpsdk_dsp_feature_end_of_write(stream.get()), "the end failed");
    check(zpsdk_dsp_feature_retrieve_data(stream.get(), nullptr, nullptr), "no result");
}

void runYardstick(const Audio& audio) {
    const uLong size = std::span(audio.samples).size_bytes();
    // compress2 takes the capacity from `room` and writes the compressed size back, so it is
    // worked out anew in each call.
    uLongf room = compressBound(size);
    static std::vector<Bytef> output;  // kept, so that later runs don't pay for fresh pages
    output.resize(room);
    if (compress2(output.data(), &room, reinterpret_cast<const Bytef*>(audio.samples.data()), size,
                  Z_BEST_SPEED) != Z_OK) {
        throw std::runtime_error("zlib could not compress the audio.");
    }
}

double bestSeconds(const std::function<void()>& work) {
    constexpr int kMinRuns = 3;
    constexpr double kMinSeconds = 0.3;
    double best = std::numeric_limits<double>::infinity();
    double total = 0;
    // Runs at least three times and until 0.3 s are spent: work of 0.04 s runs 8 times, work of 2
    // s three times. std::clock counts the whole process's processor time, so time spent waiting
    // isn't in the figure.
    for (int run = 0; run < kMinRuns || total < kMinSeconds; ++run) {
        const std::clock_t start = std::clock();
        work();
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        best = std::min(best, seconds);
        total += seconds;
    }
    return best;
}

}  // namespace bench
