#include "catalogue.h"

#include <strings.h>
#include <zpsdk/dsp.h>

#include <algorithm>
#include <array>
#include <iomanip>
#include <sstream>

namespace example {
namespace {

constexpr const char* kQuorRates = "8000 11025 16000 22050 24000 32000 44100 48000";

// The least audio that gives a result at every rate: the top of the README's range where it gives
// one.
constexpr auto kAlgorithms = std::to_array<Algorithm>({
    {"QUOR-Q-3s-MQ", "query fingerprint, 3 s blocks, medium quality", kQuorRates, "3.35 s"},
    {"QUOR-Q-3s-VLQ", "query fingerprint, 3 s blocks, very low quality", kQuorRates, "3.35 s"},
    {"QUOR-Q-3s-LQ", "query fingerprint, 3 s blocks, low quality", kQuorRates, "3.35 s"},
    {"QUOR-Q-3s-HQ", "query fingerprint, 3 s blocks, high quality", kQuorRates, "3.35 s"},
    {"QUOR-Q-3s-VHQ", "query fingerprint, 3 s blocks, very high quality", kQuorRates, "3.35 s"},
    {"QUOR-Q-1.5s-LQ", "query fingerprint, 1.5 s blocks joined in pairs", kQuorRates, "3.35 s"},
    {"QUOR-Q-6s-MQ", "query fingerprint, 6 s blocks, medium quality", kQuorRates, "6.7 s"},
    {"QUOR-R", "reference fingerprint of a whole recording", kQuorRates, "2.7 s of sound"},
    {"MicroQUOR-Q", "small query fingerprint of a whole recording", kQuorRates, "0.4 s"},
    {"NanoQUOR-Q", "tiny query fingerprint of a whole recording", kQuorRates, "0.4 s"},
    {"Tessimo-Q", "30 numbers for the first 14 s of sound", "almost any from 87 up",
     "4 s of sound"},
    {"Tessimo-R", "the same as a reference document", "almost any from 87 up", "4 s of sound"},
    {"TVR5", "timbre, key, rhythm and loudness features",
     "11025 16000 22050 24000 32000 44100 48000 96000", "3.5 s"},
    {"FEXModule", "spectral envelope, flatness and tempo", "8000 to 96000, all the usual ones",
     "any"},
    {"Chroma", "strength of the twelve pitch classes over time", "8000 11025 22050 44100", "any"},
    {kClassifierName.data(), "silence, speech or music, and transitions",
     "8000 11025 16000 22050 32000 44100 48000", "93 ms"},
    {"Kelbrand", "takes no audio: it paces placeholder blocks", nullptr, nullptr},
    {"Lumo12Tones", "has no engine in this module", nullptr, nullptr},
    {"Patch", "has no engine in this module", nullptr, nullptr},
    {"Patch-Classifier", "has no engine in this module", nullptr, nullptr},
    {"Patch-LowContrast", "has no engine in this module", nullptr, nullptr},
});

}  // namespace

const Algorithm* findAlgorithm(const char* name) {
    const auto* found = std::ranges::find_if(
        kAlgorithms, [&](const Algorithm& each) { return strcasecmp(each.name, name) == 0; });
    return found != kAlgorithms.end() ? found : nullptr;
}

void listAlgorithms(std::ostream& out) {
    const auto writeRow = [&](const Algorithm& row) {
        out << std::left << std::setw(19) << row.name << std::setw(50) << row.purpose
            << (row.rates != nullptr ? row.rates : "none") << '\n';
    };
    writeRow({"NAME", "WHAT IT GIVES", "RATES (Hz)", nullptr});
    std::ranges::for_each(kAlgorithms, writeRow);
}

std::string explainRefusal(const Algorithm& algorithm, const AudioFile& file) {
    const std::string name = algorithm.name;
    if (algorithm.rates == nullptr) {
        return name + " " + algorithm.purpose;
    }
    if (file.channels() > 2) {
        return name + " takes one or two channels, not " + std::to_string(file.channels()) +
               "; mix the file down with: sox IN -c 2 OUT.wav";
    }
    return name + " does not accept " + std::to_string(file.sampleRate()) +
           " Hz; convert the file with: sox IN -r 44100 OUT.wav";
}

std::string explainNoResult(const Algorithm& algorithm, const AudioFile& file,
                            std::uint32_t endFlags) {
    std::ostringstream problem;
    problem << algorithm.name << " has no result for " << file.name() << ": the audio is ";
    if ((endFlags & ZPSDK_DSP_END_SILENT) != 0) {
        problem << "silent, or has less than the " << algorithm.least << " it needs";
    } else {
        problem << "too short, " << std::fixed << std::setprecision(2) << file.secondsRead()
                << " s of the " << algorithm.least << " it needs";
    }
    return problem.str();
}

}  // namespace example
