#include <latch>
#include <thread>
#include <vector>

#include "whole_module/driver.h"

namespace test {
namespace {

// The only test of this program, so that the threads find the process cold.
TEST(Concurrency, EightThreadsStartUseAndStopTheModuleAndGetWhatOneThreadGets) {
    constexpr std::size_t kThreads = 8;
    const auto algorithms = allAlgorithms();
    std::vector<Input> inputs;
    for (const Algorithm& algorithm : algorithms) {
        inputs.push_back(inputFor(algorithm, 22050));
    }

    std::vector outcomes(kThreads, std::vector<Outcome>(algorithms.size()));
    std::latch start(kThreads);
    const auto work = [&](std::size_t thread) {
        start.arrive_and_wait();
        for (std::size_t step = 0; step < algorithms.size(); ++step) {
            // Threads go in pairs, so that each algorithm meets both itself and the others.
            const std::size_t i = (step + thread / 2 * 6) % algorithms.size();
            const RunningModule module;
            outcomes[thread][i] = runStream(module, algorithms[i], inputs[i]);
        }
    };
    std::vector<std::jthread> threads;
    for (std::size_t thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back(work, thread);
    }
    threads.clear();
    EXPECT_EQ(zpsdk_host_start_count(), 0U);

    const RunningModule module;
    for (std::size_t i = 0; i < algorithms.size(); ++i) {
        const Outcome alone = runStream(module, algorithms[i], inputs[i]);
        EXPECT_EQ(alone.firstFailure, ZPSDK_SUCCESS) << algorithms[i].label;
        for (const auto& ofThread : outcomes) {
            EXPECT_EQ(ofThread[i], alone) << algorithms[i].label;
        }
    }
}

}  // namespace
}  // namespace test
