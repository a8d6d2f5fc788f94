// What each algorithm makes of one signal, as it was when its output agreed with an independent
// model of it.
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

TEST_P(KnownAnswer, IsTheOutputThatAgreedWithTheModels) {
    const RunningModule module;
    for (const auto& [rate, digest] :
         {std::pair{kCdRate, GetParam().cdDigest}, std::pair{22050U, GetParam().halfRateDigest}}) {
        const Input input = knownInput(rate);
        for (const platform::CpuPath path : platform::availableCpuPaths()) {
            const platform::ForcedCpuPath forced(path);
            const Outcome outcome = runStream(module, GetParam(), input);
            EXPECT_EQ(outcome.firstFailure, ZPSDK_SUCCESS);
            EXPECT_EQ(hex(outcome.digest), hex(digest))
                << rate << " Hz, " << platform::cpuPathName(path);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, KnownAnswer, EachAlgorithm::values(), EachAlgorithm::name);

}  // namespace
}  // namespace test
