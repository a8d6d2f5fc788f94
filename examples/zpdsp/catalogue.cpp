/*
 * Holds one constant table of algorithms and answers questions from it: whether a name takes
 * audio, whether it takes a rate, and how much audio it needs. A lookup by name gives a pointer
 * into that table, which callers pass back to the other functions, with the rate and channels
 * where these matter. When a session doesn't open or a stream gives no result, the explaining
 * functions put the same numbers into a sentence for the user. Nothing here changes after
 * start-up, so the functions need no order among themselves.
 */
#include "catalogue.h"

#include <strings.h>
#include <zpsdk/dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <numeric>
#include <sstream>

namespace example {
namespace {

constexpr auto kQuorRates =
    std::to_array<std::uint32_t>({8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000});
// Each of these rates has a row in kTvr5Least. A rate added here without one would be accepted,
// but leastFrames would give 0 for it, which means that any length will do.
constexpr auto kTvr5Rates =
    std::to_array<std::uint32_t>({11025, 16000, 22050, 24000, 32000, 44100, 48000, 96000});
// Of these, only 8000 would also pass the rule for 5512 Hz, as 1000/689. The others must stay
// listed: 11025, 22050 and 44100 all keep a term of 11025 in lowest terms, far above the limit.
constexpr auto kChromaRates = std::to_array<std::uint32_t>({8000, 11025, 22050, 44100});
constexpr auto kClassifierRates =
    std::to_array<std::uint32_t>({8000, 11025, 16000, 22050, 32000, 44100, 48000});

// Found by trying every length up to 4 s, written as zpdsp writes it.
constexpr auto kTvr5Least = std::to_array<LeastAtRate>({
    {11025, 16385, 24577},
    {16000, 49153, 49153},
    {22050, 49153, 57345},
    {24000, 65537, 73729},
    {32000, 98305, 106497},
    {44100, 114689, 122881},
    {48000, 147457, 147457},
    {96000, 294913, 294913},
});

// Both bounds are inclusive. describeRates spells them out in its text, as it does the limit of
// 1000 on resampling terms, so a change here needs one there.
constexpr std::uint32_t kTessimoLowestRate = 87;
constexpr std::uint32_t kTessimoHighestRate = 500'000;
constexpr std::uint32_t kLargestResamplingTerm = 1000;
constexpr std::uint32_t kExtractorRate = 44100;
constexpr std::uint32_t kChromaRate = 5512;

// The classifier's hop in frames: a frame of analysis is two of them.
constexpr std::uint32_t classifierHop(std::uint32_t rate) {
    // The classifier needs two hops, so its least audio jumps with the rate: 512 frames (32 ms) at
    // 16000 Hz, but 2048 frames (about 93 ms) at 22050 Hz.
    return rate <= 16000 ? 256 : 1024;
}

// A least audio that holds at every rate is the top of a narrow range, rounded up to 10 ms.
const auto kAlgorithms = std::to_array<Algorithm>({
    {.name = "QUOR-Q-3s-MQ",
     .purpose = "query fingerprint, 3 s blocks, medium quality",
     .rates = kQuorRates,
     .leastMs = 3350},
    {.name = "QUOR-Q-3s-VLQ",
     .purpose = "query fingerprint, 3 s blocks, very low quality",
     .rates = kQuorRates,
     .leastMs = 3350},
    {.name = "QUOR-Q-3s-LQ",
     .purpose = "query fingerprint, 3 s blocks, low quality",
     .rates = kQuorRates,
     .leastMs = 3350},
    {.name = "QUOR-Q-3s-HQ",
     .purpose = "query fingerprint, 3 s blocks, high quality",
     .rates = kQuorRates,
     .leastMs = 3350},
    {.name = "QUOR-Q-3s-VHQ",
     .purpose = "query fingerprint, 3 s blocks, very high quality",
     .rates = kQuorRates,
     .leastMs = 3350},
    {.name = "QUOR-Q-1.5s-LQ",
     .purpose = "query fingerprint, 1.5 s blocks joined in pairs",
     .rates = kQuorRates,
     .leastMs = 3350},
    {.name = "QUOR-Q-6s-MQ",
     .purpose = "query fingerprint, 6 s blocks, medium quality",
     .rates = kQuorRates,
     .leastMs = 6690},
    {.name = "QUOR-R",
     .purpose = "reference fingerprint of a whole recording",
     .rates = kQuorRates,
     .leastMs = 2650,
     .counting = Counting::sound},
    {.name = "MicroQUOR-Q",
     .purpose = "small query fingerprint of a whole recording",
     .rates = kQuorRates,
     .leastMs = 390},
    {.name = "NanoQUOR-Q",
     .purpose = "tiny query fingerprint of a whole recording",
     .rates = kQuorRates,
     .leastMs = 390},
    {.name = "Tessimo-Q",
     .purpose = "30 numbers for the first 14 s of sound",
     .rule = RateRule::tessimo,
     .leastMs = 4000,
     .counting = Counting::fromFirstSound},
    {.name = "Tessimo-R",
     .purpose = "the same as a reference document",
     .rule = RateRule::tessimo,
     .leastMs = 4000,
     .counting = Counting::fromFirstSound},
    {.name = "TVR5",
     .purpose = "timbre, key, rhythm and loudness features",
     .rates = kTvr5Rates,
     .table = kTvr5Least},
    {.name = "FEXModule",
     .purpose = "spectral envelope, flatness and tempo",
     .rule = RateRule::simpleTo44100},
    {.name = "Chroma",
     .purpose = "strength of the twelve pitch classes over time",
     .rates = kChromaRates,
     .rule = RateRule::simpleTo5512},
    {.name = kClassifierName.data(),
     .purpose = "silence, speech or music, and transitions",
     .rates = kClassifierRates,
     .leastHops = 2},
    {.name = "Kelbrand", .purpose = "takes no audio: it paces placeholder blocks"},
    {.name = "Lumo12Tones", .purpose = "has no engine in this module"},
    {.name = "Patch", .purpose = "has no engine in this module"},
    {.name = "Patch-Classifier", .purpose = "has no engine in this module"},
    {.name = "Patch-LowContrast", .purpose = "has no engine in this module"},
});

std::string describeRates(const Algorithm& algorithm) {
    if (!takesAudio(algorithm)) {
        return "none";
    }
    std::ostringstream rates;
    for (const std::uint32_t rate : algorithm.rates) {
        // The first rate is recognised by its value, so a list must not repeat it.
        rates << (rate == algorithm.rates.front() ? "" : " ") << rate;
    }
    // The rule's text follows the listed rates directly. Chroma has both, hence its leading comma;
    // the rows with the other two rules list no rates, so there the text stands alone.
    switch (algorithm.rule) {
        case RateRule::tessimo: rates << "any from 87 to 500000"; break;
        case RateRule::simpleTo44100:
            rates << "any whose ratio to 44100 in lowest terms has no term above 1000";
            break;
        case RateRule::simpleTo5512: rates << ", or any other of a simple ratio to 5512"; break;
        case RateRule::listed: break;
    }
    return rates.str();
}

// Whether the module resamples from one rate to the other, which it does by a ratio of terms up to
// 1000.
bool simpleRatio(std::uint32_t rate, std::uint32_t target) {
    // For 48000 to 44100 the common divisor is 300 and the terms are 160 and 147, so the ratio is
    // simple. A rate of 0 has to be refused by name: its divisor is the target itself, and the
    // terms 0 and 1 would pass.
    const std::uint32_t common = std::gcd(rate, target);
    return rate != 0 && rate / common <= kLargestResamplingTerm &&
           target / common <= kLargestResamplingTerm;
}

std::uint32_t leastMs(const Algorithm& algorithm, const Audio& audio) {
    if (algorithm.leastMs != 0) {
        return algorithm.leastMs;
    }
    // Rounded up to a whole millisecond: TVR5 in mono at 44100 Hz needs 114689 frames, which is
    // 2600.66 ms and becomes 2601. The rate must not be 0. An algorithm with no least audio gives
    // 0.
    const std::uint64_t frames = leastFrames(algorithm, audio.sampleRate, audio.channels);
    return static_cast<std::uint32_t>((frames * 1000 + audio.sampleRate - 1) / audio.sampleRate);
}

// Rounded up: "46 ms", "2.61 s", "4 s".
std::string describeLength(std::uint32_t ms) {
    if (ms < 1000) {
        return std::to_string(ms) + " ms";
    }
    // 2601 ms becomes 261 hundredths and prints as "2.61 s". Zeros at the end are dropped, so 2600
    // ms gives "2.6 s" and 4000 ms gives "4 s".
    const std::uint32_t hundredths = (ms + 9) / 10;
    std::ostringstream length;
    length << hundredths / 100;
    if (hundredths % 100 != 0) {
        length << '.' << hundredths / 10 % 10;
        if (hundredths % 10 != 0) {
            length << hundredths % 10;
        }
    }
    length << " s";
    return length.str();
}

// Rounded down, so that audio a little shorter than a length never reads as long as it, and in the
// unit that describeLength gives that length (none: seconds). The slack keeps a whole number of
// hundredths from falling to the one below.
std::string describeRead(double seconds, std::uint32_t leastMs) {
    constexpr double kSlack = 1e-9;
    std::ostringstream length;
    if (leastMs != 0 && leastMs < 1000) {
        length << static_cast<std::int64_t>(seconds * 1000 + kSlack) << " ms";
    } else {
        // The floor comes before the formatting because setprecision rounds to nearest: 2.609 s
        // would print as 2.61 and seem to reach a least of 2.61 s. The slack matters for a value
        // such as 0.29, whose product with 100 falls just below 29.
        length << std::fixed << std::setprecision(2) << std::floor(seconds * 100 + kSlack) / 100
               << " s";
    }
    return length.str();
}

// What the stream lacked, from the way the algorithm counts its least audio.
std::string explainShortness(const Algorithm& algorithm, const Audio& audio) {
    const std::uint32_t ms = leastMs(algorithm, audio);
    const std::string read = describeRead(audio.secondsRead, ms);
    const std::string least = describeLength(ms);
    // The time read includes any leading silence and may exceed the least, so the sentence says
    // where the audio ends instead of setting one length against the other.
    if (algorithm.counting == Counting::fromFirstSound) {
        return "the audio is too short; it needs " + least + " from the first sound, and ends at " +
               read;
    }
    // Where the padding at the end sets it, some shorter lengths give a result.
    if (!algorithm.table.empty()) {
        return "the audio is too short; a stream of " + read +
               " gives no record, and every stream from " + least + " gives one";
    }
    return "the audio is too short, " + read + " of the " + least + " it needs";
}

// What the module found silent.
std::string explainSilence(const Algorithm& algorithm, const Audio& audio) {
    // The 0 asks for seconds whatever the algorithm's least audio is.
    const std::string read = describeRead(audio.secondsRead, 0);
    switch (algorithm.counting) {
        case Counting::audio: return "the module found the " + read + " read silent";
        case Counting::sound:
            return "the module found the " + read + " read silent, or with less than the " +
                   describeLength(leastMs(algorithm, audio)) + " of sound it needs";
        case Counting::fromFirstSound:
            return "the module found no sound loud enough, or too little of it, in the " + read +
                   " read";
    }
    return {};
}

}  // namespace

const Algorithm* findAlgorithm(const char* name) {
    // The whole name must match, apart from case: "tvr5" finds "TVR5". The name must not be null.
    // The result points into the constant table, so the caller never frees it.
    const auto* found = std::ranges::find_if(
        kAlgorithms, [&](const Algorithm& each) { return strcasecmp(each.name, name) == 0; });
    return found != kAlgorithms.end() ? found : nullptr;
}

std::span<const Algorithm> allAlgorithms() {
    return kAlgorithms;
}

bool takesAudio(const Algorithm& algorithm) {
    return !algorithm.rates.empty() || algorithm.rule != RateRule::listed;
}

bool takesRate(const Algorithm& algorithm, std::uint32_t rate) {
    // The list comes first because a listed rate is accepted even where the rule would refuse it,
    // as with Chroma at 11025 Hz.
    if (std::ranges::find(algorithm.rates, rate) != algorithm.rates.end()) {
        return true;
    }
    switch (algorithm.rule) {
        case RateRule::tessimo: return rate >= kTessimoLowestRate && rate <= kTessimoHighestRate;
        case RateRule::simpleTo44100: return simpleRatio(rate, kExtractorRate);
        case RateRule::simpleTo5512: return simpleRatio(rate, kChromaRate);
        case RateRule::listed: return false;
    }
    return false;
}

std::uint64_t leastFrames(const Algorithm& algorithm, std::uint32_t rate, std::uint32_t channels) {
    if (algorithm.leastMs != 0) {
        // Rounded up, so that the frames never last less than the stated time: 3350 ms at 11025 Hz
        // is 36933.75 frames and gives 36934. The product is taken in 64 bits so that it can't
        // wrap.
        return (std::uint64_t{algorithm.leastMs} * rate + 999) / 1000;
    }
    if (algorithm.leastHops != 0) {
        return std::uint64_t{algorithm.leastHops} * classifierHop(rate);
    }
    const auto row = std::ranges::find(algorithm.table, rate, &LeastAtRate::rate);
    if (row != algorithm.table.end()) {
        // Any count of channels other than one takes the stereo figure.
        return channels == 1 ? row->monoFrames : row->stereoFrames;
    }
    // Reached where the algorithm sets no least audio, or where its table has no row for the rate.
    return 0;
}

void listAlgorithms(std::ostream& out) {
    const auto writeRow = [&](std::string_view name, std::string_view purpose,
                              std::string_view rates) {
        // The widths only pad and never cut: a name of 19 characters or a purpose of 50 would run
        // into the next column. The width lapses after each field, but left alignment stays set on
        // the caller's stream.
        out << std::left << std::setw(19) << name << std::setw(50) << purpose << rates << '\n';
    };
    writeRow("NAME", "WHAT IT GIVES", "RATES (Hz)");
    for (const Algorithm& algorithm : kAlgorithms) {
        writeRow(algorithm.name, algorithm.purpose, describeRates(algorithm));
    }
    out << "\n"
        << kClassifierName
        << " is zpdsp's own name: the module opens the classifier by its ids 21 to 24 through the\n"
           "interface table, and zpsdk_dsp_feature_audio_begin knows no such name.\n";
}

std::string explainRefusal(const Algorithm& algorithm, const Audio& audio) {
    const std::string name = algorithm.name;
    if (!takesAudio(algorithm)) {
        // The purpose serves as the predicate here, as in "Patch has no engine in this module", so
        // the purpose of a row that takes no audio must read on from its name.
        return name + " " + algorithm.purpose;
    }
    // A mix-down that keeps a rate the algorithm refuses would only be refused again.
    if (audio.channels > 2) {
        return name + " takes one or two channels, not " + std::to_string(audio.channels) +
               "; mix the file down with: " +
               std::string(takesRate(algorithm, audio.sampleRate) ? audio.toStereo
                                                                  : audio.toStereoAndRate);
    }
    // The command converts to 44100 Hz, a rate that every row taking audio accepts. A new row that
    // refuses 44100 Hz would make this advice useless.
    return name + " does not accept " + std::to_string(audio.sampleRate) +
           " Hz; convert the file with: " + std::string(audio.toRate);
}

std::string explainNoResult(const Algorithm& algorithm, const Audio& audio,
                            std::uint32_t endFlags) {
    // Only the silent flag is looked at; without it, as when printClasses passes 0, the audio is
    // called too short. The sentence has no full stop, which printClasses adds.
    return std::string(algorithm.name) + " has no result for " + std::string(audio.name) + ": " +
           ((endFlags & ZPSDK_DSP_END_SILENT) != 0 ? explainSilence(algorithm, audio)
                                                   : explainShortness(algorithm, audio));
}

}  // namespace example
