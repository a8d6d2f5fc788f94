// The two ways of running a file through the module. Both print on standard output.
#pragma once

#include <cstring>
#include <string>

#include "audio_file.h"
#include "catalogue.h"
#include "dsp_client.h"

namespace example {

inline Audio describe(const AudioFile& file) {
    const Conversions& conversions = file.conversions();
    return {file.name(),
            file.sampleRate(),
            file.channels(),
            file.secondsRead(),
            conversions.toRate,
            conversions.toStereo,
            conversions.toStereoAndRate};
}

// For a write to standard output that failed with that errno, or with none that says why.
inline std::string cannotWriteOutput(int error) {
    const std::string sentence = "Cannot write to standard output";
    return error != 0 ? sentence + ": " + std::strerror(error) + "." : sentence + ".";
}

// Through the exported functions.
void printFingerprint(const Module& module, const Algorithm& algorithm, AudioFile& file);

// Through the interface table: a line for every change of class and every transition.
void printClasses(const Module& module, const Algorithm& algorithm, AudioFile& file);

}  // namespace example
