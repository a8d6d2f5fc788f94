#include <iostream>
#include <stdexcept>

#include "commands.h"

namespace example {
namespace {

constexpr std::size_t kFramesPerWrite = 4096;

void writeAll(DspFeatureHandle* stream, AudioFile& file) {
    for (std::uint8_t complete = 0; complete == 0;) {
        const auto samples = file.read(kFramesPerWrite);
        if (samples.empty()) {
            break;
        }
        check(
            zpsdk_dsp_feature_audio_write(stream, samples.data(), samples.size_bytes(), &complete),
            "The audio could not be analysed");
    }
    check(zpsdk_dsp_feature_end_of_write(stream), "The analysis could not be finished");
}

}  // namespace

void printFingerprint(const Module& module, const Algorithm& algorithm, AudioFile& file) {
    const Stream stream = module.begin(algorithm.name, file.sampleRate(), file.channels(),
                                       explainRefusal(algorithm, file));
    writeAll(stream.get(), file);

    const std::string noResult =
        std::string(algorithm.name) + " has no result for " + file.name() + ": the audio is ";
    const char* text = nullptr;
    const zpsdk_result result = zpsdk_dsp_feature_retrieve_data(stream.get(), nullptr, &text);
    const bool tooShort = result == ZPSDK_DSP_NO_RESULT || result == ZPSDK_DSP_TOO_FEW_BLOCKS;
    check(result, tooShort ? noResult + "too short or silent" : "The result could not be made");
    if (text == nullptr) {
        throw std::runtime_error(noResult + "silent, or its sound is too short.");
    }
    std::cout << text << '\n';
}

}  // namespace example
