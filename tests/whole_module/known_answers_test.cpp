// What each algorithm makes today of two signals, one of them long enough for all that an
// algorithm keeps over a stream. The code that makes it agreed with independent models of each
// algorithm on real recordings; these signals were chosen afterwards.
#include <array>
#include <sstream>
#include <string>

#include "platform/cpu_path.h"
#include "whole_module/driver.h"

namespace test {
namespace {

std::string hex(std::uint64_t digest) {
    std::ostringstream text;
    text << std::showbase << std::hex << digest;
    return text.str();
}

using KnownAnswer = EachAlgorithm;

struct KnownSignal {
    const char* name;
    Input (*make)(std::uint32_t rate);
    Digests Algorithm::*digests;
};

constexpr std::array kKnownSignals{
    KnownSignal{"knownInput", knownInput, &Algorithm::known},
    KnownSignal{"longInput", longInput, &Algorithm::longRun},
};

TEST_P(KnownAnswer, IsThePinnedOutput) {
    const RunningModule module;
    for (const KnownSignal& signal : kKnownSignals) {
        const Digests& digests = GetParam().*signal.digests;
        for (const auto& [rate, digest] :
             {std::pair{kCdRate, digests.cd}, std::pair{22050U, digests.halfRate}}) {
            const Input input = signal.make(rate);
            for (const platform::CpuPath path : platform::availableCpuPaths()) {
                const platform::ForcedCpuPath forced(path);
                const Outcome outcome = runStream(module, GetParam(), input);
                EXPECT_EQ(outcome.firstFailure, ZPSDK_SUCCESS);
                EXPECT_EQ(hex(outcome.digest), hex(digest))
                    << signal.name << " at " << rate << " Hz, " << platform::cpuPathName(path);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, KnownAnswer, EachAlgorithm::values(), EachAlgorithm::name);

}  // namespace
}  // namespace test
