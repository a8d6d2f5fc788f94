// Measures how often the classifier takes a short digital silence for a change of content: spliced
// between two tracks, where it should, and inside one, where it shouldn't. A gap counts as reported
// when a reported change overlaps it; for those it misses, the program says where they were lost.
// It also counts the changes reported in the tracks as they are. The splices are drawn with a fixed
// seed, so the same files give the same figures. train_acr_model.sh chooses the model's variance
// floor with it.
//
//     measure_acr_gaps [--splices N] FILE...    raw 16-bit mono samples at 44100 Hz, named
//                                               PACKAGE/TRACK.raw
//     measure_acr_gaps --classes FILE...        the share of frames in each class, per file
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "qelt/qelt_fingerprint/engines/acr/classifier.h"
#include "qelt/qelt_fingerprint/engines/acr/content_detector.h"
#include "qelt/qelt_fingerprint/engines/acr/prefilter.h"
#include "qelt/qelt_fingerprint/engines/acr/spectrum.h"

namespace {

using namespace zpsdk;
using namespace zpsdk::acr;
using Samples = std::vector<std::int16_t>;

constexpr std::uint32_t kRate = kCdFraming.sampleRate;
constexpr std::uint32_t kHop = kCdFraming.hopSize();

// Enough for the running statistics to settle before the gap, and for a gap that is held open to
// be closed by the limit on its length.
constexpr double kBeforeSeconds = 20;
constexpr double kGapSeconds = 0.3;
constexpr double kAfterSeconds = 32;

// A change that is reported later than this after the gap is of little use to a caller.
constexpr double kPromptSeconds = 4;

// A reported gap at least this long was closed only by the limit on its length.
constexpr double kHeldOpenSeconds = 29;

constexpr std::uint64_t kSeed = 20260916;

std::size_t samplesIn(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

struct Track {
    std::string package;
    std::string name;
    Samples samples;
};

Track readTrack(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("can't read " + path.string());
    }
    const std::vector<char> bytes(std::istreambuf_iterator<char>(file), {});
    Samples samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return {path.parent_path().filename().string(), path.stem().string(), std::move(samples)};
}

ByteSpan bytesOf(const Samples& samples) {
    return {reinterpret_cast<const std::uint8_t*>(samples.data()),
            samples.size() * sizeof(std::int16_t)};
}

ClassifierPtr makeClassifier() {
    const AcrSettings settings{1, kRate, SampleCode::signed16, kRate * 2};
    AcrStatus status{};
    ClassifierPtr classifier(acr_create(&settings, &status));
    if (classifier == nullptr) {
        throw std::runtime_error("can't make a classifier");
    }
    acr_enable_content_change(classifier.get(), true);
    return classifier;
}

// Hands the audio to `classifier` a hop at a time, and each result to `take`.
template <typename Take>
void classify(const ClassifierPtr& classifier, const Samples& samples, Take take) {
    ByteSpan data = bytesOf(samples);
    for (AcrResult result; data.size() >= kHop * 2; data = data.subspan(kHop * 2)) {
        if (acr_process(classifier.get(), &result, data.first(kHop * 2)) == AcrStatus::ok) {
            take(result);
        }
    }
}

struct Interval {
    double start;
    double end;
    double reportedAt;
};

// What the content detector saw of the audio before its timbre check decided: every gap in level,
// and every gap that it checked or let through for its length.
class Witness {
public:
    Witness()
        : prefilter_(acr_prefilter_create(kRate)),
          raw_(kCdFraming.frameSize),
          filtered_(kCdFraming.frameSize),
          spectrum_(kCdFraming.frameSize),
          gaps_(acr_energy_detector_create(kCdFraming, kContentChangeParameters.energy)),
          checked_(acr_content_detector_create(kCdFraming, alwaysChanged())) {}

    void run(const Samples& samples) {
        for (std::size_t at = 0; at + kHop <= samples.size(); at += kHop) {
            std::ranges::copy(std::span(raw_).last(kHop), raw_.begin());
            std::ranges::copy(std::span(filtered_).last(kHop), filtered_.begin());
            const std::span<float> raw = std::span(raw_).last(kHop);
            mixToMono(bytesOf(samples).subspan(at * 2, kHop * 2), SampleCode::signed16, 1, raw);
            acr_prefilter_run(prefilter_, raw, std::span(filtered_).last(kHop));
            const std::span<const float> spectrum = spectrum_.analyze(raw_);
            keep(acr_energy_detector_run(gaps_, filtered_), gapsFound);
            keep(acr_content_detector_run(checked_, filtered_, spectrum), gapsChecked);
        }
    }

    std::vector<Interval> gapsFound;
    std::vector<Interval> gapsChecked;

private:
    static ContentParameters alwaysChanged() {
        ContentParameters parameters = kContentChangeParameters;
        parameters.threshold = -std::numeric_limits<float>::infinity();
        return parameters;
    }

    static void keep(const Detection& detection, std::vector<Interval>& found) {
        if (detection.detected) {
            found.push_back({kCdFraming.seconds(detection.startFrame),
                             kCdFraming.seconds(detection.endFrame),
                             kCdFraming.seconds(detection.frame)});
        }
    }

    AcrPrefilter prefilter_;
    std::vector<float> raw_;
    std::vector<float> filtered_;
    SpectrumAnalyzer spectrum_;
    AcrEnergyDetector gaps_;
    AcrContentDetector checked_;
};

enum class Outcome {
    changedTimbre,  // reported by the timbre check
    longGap,        // reported for its length, without a check
    heldOpen,       // the same, since the gap in level stayed open until the limit closed it
    noGap,          // the energy detector saw no gap here
    checkPending,   // it came while an earlier gap waited for its check
    sameTimbre,     // the check found no change
};

constexpr std::array kOutcomeNames{"timbre",       "long gap",       "held to 30 s",
                                   "no dip found", "during a check", "same timbre"};

struct Verdict {
    Outcome outcome;
    bool prompt = false;  // reported within kPromptSeconds of the gap's end
};

const Interval* overlapping(const std::vector<Interval>& found) {
    constexpr double kGapEnd = kBeforeSeconds + kGapSeconds;
    const auto hit = std::ranges::find_if(found, [](const Interval& interval) {
        return interval.start <= kGapEnd && interval.end >= kBeforeSeconds;
    });
    return hit != found.end() ? &*hit : nullptr;
}

Verdict verdictOn(const Samples& spliced) {
    std::vector<Interval> changes;
    classify(makeClassifier(), spliced, [&](const AcrResult& result) {
        if (result.contentChanged != 0) {
            const TransitionTimes& times = result.contentChange;
            changes.push_back({times.start, times.end, times.lastFrame});
        }
    });
    if (const Interval* change = overlapping(changes)) {
        const double length = change->end - change->start;
        const Outcome outcome = length >= kHeldOpenSeconds ? Outcome::heldOpen
                                : length >= kContentChangeParameters.longestGapSeconds
                                    ? Outcome::longGap
                                    : Outcome::changedTimbre;
        return {outcome, change->reportedAt <= kBeforeSeconds + kGapSeconds + kPromptSeconds};
    }
    Witness witness;
    witness.run(spliced);
    if (overlapping(witness.gapsFound) == nullptr) {
        return {Outcome::noGap};
    }
    return {overlapping(witness.gapsChecked) == nullptr ? Outcome::checkPending
                                                        : Outcome::sameTimbre};
}

struct Splice {
    std::size_t first;  // tracks
    std::size_t second;
    std::size_t firstEnd;  // samples
    std::size_t secondStart;
};

// The first part ends at firstEnd, and the second starts at secondStart, after the gap.
Samples spliced(const std::vector<Track>& tracks, const Splice& splice) {
    const auto from = [](const Samples& samples, std::size_t start) {
        return samples.begin() + static_cast<std::ptrdiff_t>(start);
    };
    const Samples& first = tracks[splice.first].samples;
    const Samples& second = tracks[splice.second].samples;
    Samples result(from(first, splice.firstEnd - samplesIn(kBeforeSeconds)),
                   from(first, splice.firstEnd));
    result.resize(result.size() + samplesIn(kGapSeconds));
    result.insert(result.end(), from(second, splice.secondStart),
                  from(second, splice.secondStart + samplesIn(kAfterSeconds)));
    return result;
}

// Between two tracks the first ends anywhere after kBeforeSeconds and the second starts anywhere
// that leaves kAfterSeconds. Inside a track the second part goes on where the first stopped.
std::vector<Splice> drawSplices(const std::vector<Track>& tracks, std::size_t count, bool inside) {
    std::mt19937_64 random(kSeed + (inside ? 1 : 0));
    const auto below = [&](std::size_t bound) {
        return static_cast<std::size_t>(random() % bound);
    };
    std::vector<Splice> splices;
    while (splices.size() < count) {
        Splice splice{below(tracks.size()), below(tracks.size())};
        if (inside) {
            splice.second = splice.first;
        } else if (splice.second == splice.first) {
            continue;
        }
        const std::size_t length = tracks[splice.first].samples.size();
        const std::size_t before = samplesIn(kBeforeSeconds);
        const std::size_t after = samplesIn(kAfterSeconds);
        if (inside) {
            splice.firstEnd = before + below(length - before - after);
            splice.secondStart = splice.firstEnd;
        } else {
            splice.firstEnd = before + below(length - before);
            splice.secondStart = below(tracks[splice.second].samples.size() - after);
        }
        splices.push_back(splice);
    }
    return splices;
}

template <typename Work>
void inParallel(std::size_t count, Work work) {
    std::atomic<std::size_t> next = 0;
    std::vector<std::jthread> threads(std::max(1U, std::thread::hardware_concurrency() / 2));
    for (std::jthread& thread : threads) {
        thread = std::jthread([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                work(i);
            }
        });
    }
}

struct Tally {
    void add(const Verdict& verdict) {
        ++outcomes[static_cast<std::size_t>(verdict.outcome)];
        prompt += verdict.prompt ? 1 : 0;
        ++total;
    }

    std::array<std::size_t, kOutcomeNames.size()> outcomes{};
    std::size_t prompt = 0;
    std::size_t total = 0;
};

void printTally(const char* label, const Tally& tally) {
    const auto percent = [&](std::size_t count) { return 100.0 * count / tally.total; };
    const std::size_t reported = tally.outcomes[0] + tally.outcomes[1] + tally.outcomes[2];
    std::printf("%-22s %5zu  reported %5.1f%%  within 4 s %5.1f%% |", label, tally.total,
                percent(reported), percent(tally.prompt));
    for (std::size_t i = 0; i < kOutcomeNames.size(); ++i) {
        std::printf(" %s %.1f", kOutcomeNames[i], percent(tally.outcomes[i]));
    }
    std::printf("\n");
}

void measureSplices(const std::vector<Track>& tracks, std::size_t count, bool inside) {
    const std::vector<Splice> splices = drawSplices(tracks, count, inside);
    std::vector<Verdict> verdicts(splices.size());
    inParallel(splices.size(),
               [&](std::size_t i) { verdicts[i] = verdictOn(spliced(tracks, splices[i])); });

    Tally all;
    std::map<std::string, Tally> byPackage;
    for (std::size_t i = 0; i < splices.size(); ++i) {
        all.add(verdicts[i]);
        const std::string& first = tracks[splices[i].first].package;
        const std::string& second = tracks[splices[i].second].package;
        byPackage[first].add(verdicts[i]);
        if (second != first) {
            byPackage[second].add(verdicts[i]);
        }
    }
    std::printf("%s a track\n", inside ? "Inside" : "Between tracks, by the package of either");
    printTally("all", all);
    for (const auto& [package, tally] : byPackage) {
        printTally(package.c_str(), tally);
    }
}

// Changes reported in the tracks as they are, after the first kBeforeSeconds.
void measureQuiet(const std::vector<Track>& tracks) {
    std::vector<std::size_t> changes(tracks.size());
    inParallel(tracks.size(), [&](std::size_t i) {
        classify(makeClassifier(), tracks[i].samples, [&](const AcrResult& result) {
            changes[i] +=
                result.contentChanged != 0 && result.contentChange.lastFrame >= kBeforeSeconds;
        });
    });
    double minutes = 0;
    std::size_t total = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        minutes += (static_cast<double>(tracks[i].samples.size()) / kRate - kBeforeSeconds) / 60;
        total += changes[i];
    }
    std::printf("Without splices: %zu changes in %.1f minutes, %.2f a minute\n", total, minutes,
                total / minutes);
}

// The share of frames of each class, after the first three seconds.
void measureClasses(const std::vector<Track>& tracks) {
    constexpr std::array kClasses{AudioClass::trueSilence, AudioClass::nonPitched,
                                  AudioClass::speech, AudioClass::music};
    std::vector<std::array<std::size_t, kClasses.size()>> counts(tracks.size());
    inParallel(tracks.size(), [&](std::size_t i) {
        std::size_t frame = 0;
        classify(makeClassifier(), tracks[i].samples, [&](const AcrResult& result) {
            if (++frame > kCdFraming.recentFrames()) {
                const auto* found = std::ranges::find(kClasses, result.audioClass);
                if (found != kClasses.end()) {
                    ++counts[i][static_cast<std::size_t>(found - kClasses.begin())];
                }
            }
        });
    });
    std::printf("%-40s %8s %8s %8s %8s\n", "file", "silence", "noise", "speech", "music");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        std::size_t total = 0;
        for (const std::size_t count : counts[i]) {
            total += count;
        }
        std::printf("%-40s", (tracks[i].package + "/" + tracks[i].name).c_str());
        for (const std::size_t count : counts[i]) {
            std::printf(" %7.1f%%", 100.0 * count / std::max<std::size_t>(total, 1));
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::span arguments(argv + 1, argc - 1);
        std::size_t splices = 400;
        bool classes = false;
        while (!arguments.empty() && arguments.front()[0] == '-') {
            if (std::strcmp(arguments.front(), "--classes") == 0) {
                classes = true;
                arguments = arguments.subspan(1);
            } else if (std::strcmp(arguments.front(), "--splices") == 0 && arguments.size() > 1) {
                splices = std::stoul(arguments[1]);
                arguments = arguments.subspan(2);
            } else {
                throw std::runtime_error(std::string("unknown option ") + arguments.front());
            }
        }
        std::vector<Track> tracks;
        for (const char* path : arguments) {
            tracks.push_back(readTrack(path));
        }
        if (classes) {
            measureClasses(tracks);
            return 0;
        }
        const std::size_t shortest = samplesIn(kBeforeSeconds + kAfterSeconds);
        if (tracks.size() < 2 || std::ranges::any_of(tracks, [&](const Track& track) {
                return track.samples.size() <= shortest;
            })) {
            throw std::runtime_error("name at least two tracks, of at least 52 s each");
        }
        measureSplices(tracks, splices, false);
        measureSplices(tracks, splices, true);
        measureQuiet(tracks);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "measure_acr_gaps: %s\n", error.what());
        return 1;
    }
}
