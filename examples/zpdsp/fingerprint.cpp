/*
 * Prints the text that one algorithm makes of an audio file. The file goes through a stream block
 * by block, the stream is told that the input has ended, and only then is the result asked for.
 */
#include <iostream>

#include "commands.h"

namespace example {
namespace {

constexpr std::size_t kFramesPerWrite = 4096;

// Reads the file to its end, so that damage is found, even when the algorithm is complete sooner.
void writeAll(DspFeatureHandle* stream, AudioFile& file) {
    std::uint8_t complete = 0;
    for (auto samples = file.read(kFramesPerWrite); !samples.empty();
         samples = file.read(kFramesPerWrite)) {
        // Once the stream reports that it is complete, later blocks are read and dropped.
        if (complete == 0) {
            check(zpsdk_dsp_feature_audio_write(stream, samples.data(), samples.size_bytes(),
                                                &complete),
                  "The audio could not be analysed");
        }
    }
    check(zpsdk_dsp_feature_end_of_write(stream), "The analysis could not be finished");
}

}  // namespace

void printFingerprint(const Module& module, const Algorithm& algorithm, AudioFile& file) {
    const Stream stream = module.begin(algorithm.name, file.sampleRate(), file.channels(),
                                       explainRefusal(algorithm, describe(file)));
    writeAll(stream.get(), file);

    std::uint32_t endFlags = 0;
    const char* text = nullptr;
    const zpsdk_result result = zpsdk_dsp_feature_retrieve_data(stream.get(), &endFlags, &text);
    // These results mean that the analysis ran but may have no text, which endFlags helps to
    // explain; any other gets the general sentence and its code.
    const bool noResult = result == ZPSDK_SUCCESS || result == ZPSDK_DSP_NO_RESULT ||
                          result == ZPSDK_DSP_TOO_FEW_BLOCKS;
    // The text decides, not the result: success without text still throws.
    if (text == nullptr) {
        fail(result, noResult ? explainNoResult(algorithm, describe(file), endFlags)
                              : "The result could not be made");
    }
    std::cout << text << '\n';
}

}  // namespace example
