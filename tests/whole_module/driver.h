// Runs a whole stream of any algorithm, each by the outermost way that reaches it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>

#include "support/module.h"
#include "support/signals.h"

namespace test {

// Of an algorithm's outcome for one signal at 44100 Hz and at 22050 Hz.
struct Digests {
    std::uint64_t cd;
    std::uint64_t halfRate;
};

struct Algorithm {
    const char* label;
    std::uint32_t internalId;  // 0: the label is a name that the exported functions know
    Seconds length;            // enough audio to reach all of its code

    Digests known;    // for knownInput
    Digests longRun;  // for longInput

    std::size_t leadIn = 0;  // bytes that always go in one first write
};

std::span<const Algorithm> allAlgorithms();

// For a test that runs once per algorithm.
class EachAlgorithm : public testing::TestWithParam<Algorithm> {
public:
    static auto values() {
        return testing::ValuesIn(allAlgorithms().begin(), allAlgorithms().end());
    }
    static std::string name(const testing::TestParamInfo<Algorithm>& info);
};

void PrintTo(const Algorithm& algorithm, std::ostream* out);

// 16-bit stereo.
struct Input {
    std::uint32_t rate;
    Bytes pcm;
};

// Two tunes with a silent gap between them.
Input inputFor(const Algorithm& algorithm, std::uint32_t rate);

// About 20 s in parts of different colours, with short gaps of digital silence between them.
Input knownInput(std::uint32_t rate);

// Nearly 100 s in parts that each outlast what an algorithm remembers: two tempi, a hiss longer
// than any gap that an algorithm follows, quiet notes in it, and gaps of three lengths.
Input longInput(std::uint32_t rate);

struct Outcome {
    bool operator==(const Outcome&) const = default;

    zpsdk_result firstFailure = ZPSDK_SUCCESS;
    std::uint32_t endFlags = 0;

    // Of all that came out, less the times in the document. Keeping no more than this lets the
    // driver do without allocations of its own.
    std::uint64_t size = 0;
    std::uint64_t digest = 0;
};

void PrintTo(const Outcome& outcome, std::ostream* out);

// Goes on after a failure, as a careless caller would.
Outcome runStream(const RunningModule& module, const Algorithm& algorithm, const Input& input,
                  std::size_t writeSize = 16384);

}  // namespace test
