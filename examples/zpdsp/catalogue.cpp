#include "catalogue.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <iomanip>

namespace example {
namespace {

constexpr const char* kQuorRates = "8000 11025 16000 22050 24000 32000 44100 48000";

constexpr auto kAlgorithms = std::to_array<Algorithm>({
    {"QUOR-Q-3s-MQ", "query fingerprint, 3 s blocks, medium quality", kQuorRates},
    {"QUOR-Q-3s-VLQ", "query fingerprint, 3 s blocks, very low quality", kQuorRates},
    {"QUOR-Q-3s-LQ", "query fingerprint, 3 s blocks, low quality", kQuorRates},
    {"QUOR-Q-3s-HQ", "query fingerprint, 3 s blocks, high quality", kQuorRates},
    {"QUOR-Q-3s-VHQ", "query fingerprint, 3 s blocks, very high quality", kQuorRates},
    {"QUOR-Q-1.5s-LQ", "query fingerprint, 1.5 s blocks joined in pairs", kQuorRates},
    {"QUOR-Q-6s-MQ", "query fingerprint, 6 s blocks, medium quality", kQuorRates},
    {"QUOR-R", "reference fingerprint of a whole recording", kQuorRates},
    {"MicroQUOR-Q", "small query fingerprint of a whole recording", kQuorRates},
    {"NanoQUOR-Q", "tiny query fingerprint of a whole recording", kQuorRates},
    {"Tessimo-Q", "30 numbers for the first 14 s of sound", "almost any from 87 up"},
    {"Tessimo-R", "the same as a reference document", "almost any from 87 up"},
    {"TVR5", "timbre, key, rhythm and loudness features",
     "11025 16000 22050 24000 32000 44100 48000 96000"},
    {"FEXModule", "spectral envelope, flatness and tempo", "8000 to 96000, all the usual ones"},
    {"Chroma", "strength of the twelve pitch classes over time", "8000 11025 22050 44100"},
    {kClassifierName.data(), "silence, speech or music, and transitions",
     "8000 11025 16000 22050 32000 44100 48000"},
    {"Kelbrand", "takes no audio: it paces placeholder blocks", nullptr},
    {"Lumo12Tones", "has no engine in this module", nullptr},
    {"Patch", "has no engine in this module", nullptr},
    {"Patch-Classifier", "has no engine in this module", nullptr},
    {"Patch-LowContrast", "has no engine in this module", nullptr},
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
    writeRow({"NAME", "WHAT IT GIVES", "RATES (Hz)"});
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

}  // namespace example
