// zpdsp_bench [--scaling] [--cpu-path=PATH] [--hours=HOURS] [FILE] [ROW...]
//
// Measures whole streams of each algorithm on one thread, of the rows named or else of one for each
// family. Without a file it uses a minute of synthetic music. With --hours it measures the memory
// of one stream of the audio over and over for that long instead. docs/performance.md explains the
// columns.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "audio_file.h"
#include "platform/cpu_path.h"
#include "support/allocations.h"
#include "support/signals.h"
#include "workload.h"

namespace bench {
namespace {

struct Row {
    const char* algorithm;
    double longestSeconds = 0;  // for an algorithm that stops listening; 0 for the others
    bool byDefault = true;      // the others run as fast as a default row of their family
};

// The order here is that of the default run and of the names that misplaced lists. A row with
// false runs only if it is named; {"Tessimo-Q", 15} leaves out the last field and so runs by
// default.
constexpr auto kRows = std::to_array<Row>({
    {"QUOR-Q-3s-MQ"},
    {"QUOR-Q-3s-VLQ", 0, false},
    {"QUOR-Q-3s-LQ", 0, false},
    {"QUOR-Q-3s-HQ", 0, false},
    {"QUOR-Q-3s-VHQ", 0, false},
    {"QUOR-Q-1.5s-LQ", 0, false},
    {"QUOR-Q-6s-MQ"},
    {"QUOR-R"},
    {"MicroQUOR-Q"},
    {"NanoQUOR-Q"},
    {"Tessimo-Q", 15},
    {"Tessimo-R", 15, false},
    {"ACR"},
    {"TVR5"},
    {"FEXModule"},
    {"Chroma"},
});

constexpr std::string_view kUsage =
    "usage: zpdsp_bench [--scaling] [--cpu-path=PATH] [--hours=HOURS] [FILE] [ROW...]";

struct Options {
    bool scaling = false;
    platform::CpuPath path = platform::availableCpuPaths().back();
    int hours = 0;  // 0 for the speeds
    const char* file = nullptr;
    std::vector<Row> rows;
};

// One of those that this CPU can run, which the module takes instead of its widest.
platform::CpuPath findPath(std::string_view name) {
    // Gathers the names on the way to a match, so the list is complete when the throw is reached.
    // Unlike in findRow, case matters.
    std::string names;
    for (const platform::CpuPath path : platform::availableCpuPaths()) {
        if (name == platform::cpuPathName(path)) {
            return path;
        }
        names += (names.empty() ? "" : ", ") + std::string(platform::cpuPathName(path));
    }
    throw std::runtime_error(std::string(name) +
                             " is not a CPU path of this machine, whose paths are " + names + ".");
}

int parseHours(std::string_view text) {
    int hours = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), hours);
    // from_chars stops at the first character that isn't a digit, so "3h" gives 3 and only the
    // check of `end` rejects it; an overflow or an empty text sets `error`. One hour is too few
    // because measureLongStream leaves out the first, and would have no time left to take a rate
    // over.
    if (error != std::errc() || end != text.data() + text.size() || hours < 2) {
        throw std::runtime_error("--hours takes a whole number of hours from 2, not " +
                                 std::string(text) + ".");
    }
    return hours;
}

// In any case, as zpdsp takes the names.
const Row* findRow(std::string_view name) {
    const auto* found = std::ranges::find_if(kRows, [&](const Row& row) {
        // The lengths are compared too, since strncasecmp looks at no more than name.size()
        // characters: "QUOR-Q" would otherwise match "QUOR-Q-3s-MQ".
        return name.size() == std::strlen(row.algorithm) &&
               strncasecmp(row.algorithm, name.data(), name.size()) == 0;
    });
    return found != kRows.end() ? found : nullptr;
}

// Standard input, or a name that is there.
bool namesFile(std::string_view argument) {
    // access needs a terminated string, so the view must run to the end of its argument, as those
    // of whole argv elements do.
    return argument == "-" || access(argument.data(), F_OK) == 0;
}

// For an argument that is neither a known row nor the one file.
std::string misplaced(std::string_view argument) {
    if (namesFile(argument)) {
        return std::string(argument) + " is a second file, and zpdsp_bench reads one.";
    }
    std::string sentence = std::string(argument) + " is neither a row nor a file. The rows are";
    for (const Row& row : kRows) {
        sentence += (&row == kRows.begin() ? " " : ", ") + std::string(row.algorithm);
    }
    return sentence + ".";
}

// Row names are tried before files, so a file that is called like a row has to be given with a
// directory, as in ./ACR. A row named twice is measured twice.
Options parse(std::span<char*> arguments) {
    Options options;
    for (const std::string_view argument : arguments) {
        if (argument == "--scaling") {
            options.scaling = true;
        } else if (argument.starts_with("--cpu-path=")) {
            options.path = findPath(argument.substr(argument.find('=') + 1));
        } else if (argument.starts_with("--hours=")) {
            options.hours = parseHours(argument.substr(argument.find('=') + 1));
        } else if (const Row* row = findRow(argument); row != nullptr) {
            options.rows.push_back(*row);
        } else if (argument.starts_with("--")) {
            throw std::runtime_error(std::string(kUsage));
        } else if (options.file == nullptr && namesFile(argument)) {
            options.file = argument.data();
        } else {
            throw std::runtime_error(misplaced(argument));
        }
    }
    if (options.rows.empty()) {
        std::ranges::copy_if(kRows, std::back_inserter(options.rows), &Row::byDefault);
    }
    return options;
}

Audio readAudio(const char* path) {
    example::AudioFile file(path);
    Audio audio{file.sampleRate(), file.channels()};
    // Each read returns a view of the file's own buffer, which the next read overwrites, so the
    // piece is copied first. The size is in frames, and an empty piece is the end.
    for (auto piece = file.read(65536); !piece.empty(); piece = file.read(65536)) {
        audio.samples.insert(audio.samples.end(), piece.begin(), piece.end());
    }
    return audio;
}

Audio synthesiseAudio() {
    using namespace test;
    const Signal tune = music(60s);
    const Bytes pcm = pcm16(interleaved({tune, mixed({tune, noise(60s, kCdRate, 0.01)})}));
    Audio audio{kCdRate, 2, std::vector<std::int16_t>(pcm.size() / 2)};
    std::memcpy(audio.samples.data(), pcm.data(), pcm.size());
    return audio;
}

// The first `seconds` of the audio and then zeros, `totalSeconds` in all.
Audio excerpt(Audio audio, double seconds, double totalSeconds) {
    // The first resize cuts and the second pads with zeros: at 44100 Hz in stereo, 6 s of 60 s
    // leaves 529200 samples, which then grow to 5292000. The cast comes before the multiplication
    // by the channels, so that the length is a whole number of frames.
    for (const double length : {seconds, totalSeconds}) {
        audio.samples.resize(static_cast<std::size_t>(length * audio.sampleRate) * audio.channels);
    }
    return audio;
}

void measure(const example::Module& module, const Row& row, const Audio& whole, double yardstick,
             bool scaling) {
    // Audio past the point where the algorithm stops listening would count as processed for
    // nothing: 60 s of which 15 s are heard would show four times the speed.
    const double seconds =
        row.longestSeconds > 0 ? std::min(row.longestSeconds, whole.seconds()) : whole.seconds();
    const Audio audio = excerpt(whole, seconds, seconds);
    const Audio dyingAway = excerpt(whole, seconds / 10, seconds);
    const auto stream = [&] { runStream(module, row.algorithm, audio); };

    const double speed = seconds / bestSeconds(stream);
    const double silenceSpeed =
        seconds / bestSeconds([&] { runStream(module, row.algorithm, dyingAway); });
    std::printf("%10.0f %10.1f %10.1f", speed, speed / yardstick, silenceSpeed / yardstick);
    {
        // The callback runs between the last write and the end of the stream, so the first figure
        // is the peak of the writing alone and the second that of the whole stream. The timed runs
        // come before the watch.
        const test::Allocations watch;
        std::int64_t whileWriting = 0;
        runStream(module, row.algorithm, audio, [&] { whileWriting = watch.peakBytes; });
        std::printf(" %12.0f %10.0f", whileWriting / 1024.0, watch.peakBytes / 1024.0);
    }
    if (scaling) {
        std::printf(" %18.2f", threadsAgainstProcesses(stream));
    }
}

// What a stream holds grows by what it collects for its output. The first hour is left out of the
// rate, since it also holds what the stream sets up.
void measureLongStream(const example::Module& module, const Row& row, const Audio& audio,
                       int hours) {
    constexpr double kHour = 3600;
    constexpr double kMiB = 1024 * 1024;
    test::Allocations watch;
    double firstHour = 0;
    std::int64_t heldAfterFirstHour = 0;
    std::int64_t heldAfterWrites = 0;
    const Length length{hours * kHour, [&](double written) {
                            // Zero means that the mark isn't set yet. It is set at the end of the
                            // first pass that reaches an hour, not at the hour itself: with 50
                            // minutes of audio the passes end at 3000 s and 6000 s, so firstHour
                            // is 6000 and a run of 3 hours takes its rate over the remaining 4800
                            // s.
                            if (firstHour == 0 && written >= kHour) {
                                firstHour = written;
                                heldAfterFirstHour = watch.liveBytes;
                            }
                        }};
    runStream(
        module, row.algorithm, audio,
        [&] {
            heldAfterWrites = watch.liveBytes;
            // Restarts the peak from what is held now, so that the figure printed covers the
            // ending and the retrieval but not the writing.
            watch.peakBytes = heldAfterWrites;
        },
        length);
    const double perHour =
        static_cast<double>(heldAfterWrites - heldAfterFirstHour) / (hours * kHour - firstHour);
    std::printf("%18.2f %16.1f", perHour * kHour / kMiB, watch.peakBytes / kMiB);
}

// Prints the name, lets measureRow add its columns to the same line, and ends the line. A
// runtime_error takes the place of the columns still to come, and the next row goes on; other
// exceptions leave the loop.
void measureEach(const Options& options, const std::function<void(const Row&)>& measureRow) {
    for (const Row& row : options.rows) {
        std::printf("%-14s", row.algorithm);
        try {
            measureRow(row);
        } catch (const std::runtime_error& failure) {
            std::printf("  %s", failure.what());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

void run(const Options& options) {
    // Made before the module and so destroyed after it: it is in place for the yardstick and for
    // every stream.
    const platform::ForcedCpuPath path(options.path);
    const Audio audio = options.file != nullptr ? readAudio(options.file) : synthesiseAudio();
    std::printf("%.0f s at %u Hz in %u channels, on the %s path.", audio.seconds(),
                audio.sampleRate, audio.channels, platform::cpuPathName(options.path));
    const example::Module module;
    // This mode takes no yardstick and ignores `scaling`.
    if (options.hours > 0) {
        std::printf(" Streams of %d hours of it over and over.\n\n", options.hours);
        std::printf("%-14s%18s %16s\n", "algorithm", "collected MiB/h", "peak MiB at end");
        measureEach(options,
                    [&](const Row& row) { measureLongStream(module, row, audio, options.hours); });
        return;
    }
    const double yardstick = audio.seconds() / bestSeconds([&] { runYardstick(audio); });
    std::printf(" The yardstick runs at %.0f times real time.\n\n", yardstick);
    // The widths match the formats in measure, and have to change with them.
    std::printf("%-14s%10s %10s %10s %12s %10s%s\n", "algorithm", "real time", "yardstick",
                "on silence", "writing KiB", "peak KiB",
                options.scaling ? "  threads/processes" : "");
    measureEach(options,
                [&](const Row& row) { measure(module, row, audio, yardstick, options.scaling); });
}

}  // namespace
}  // namespace bench

// Errors in the arguments or the audio file end here with 1. A row that fails with a runtime_error
// is only printed by measureEach, and leaves the exit code at 0.
int main(int argc, char** argv) try {
    bench::run(bench::parse({argv + 1, argv + argc}));
    return 0;
} catch (const std::exception& failure) {
    std::fprintf(stderr, "zpdsp_bench: %s\n", failure.what());
    return 1;
}
