// Fails every allocation in turn: the host's, the aligned ones and the runtime's.
#include <iostream>

#include "support/allocations.h"
#include "whole_module/driver.h"

namespace test {
namespace {

TEST(AllocationFailure, StartUpFailsWholeOrSucceeds) {
    const auto failures = failEachAllocation([](const Allocations& watch) {
        const zpsdk_result code = zpsdk_dsp_initialize(zpsdk_host_manager());
        if (code == ZPSDK_SUCCESS) {
            ASSERT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
        } else {
            ASSERT_EQ(code, ZPSDK_DSP_START_FAILED);
            // A start may fail only because an allocation did, not for a reason of its own.
            ASSERT_TRUE(watch.hasFailed());
        }
        // Holds on both paths: a failed start must give back what it had taken, just as a shutdown
        // does.
        ASSERT_EQ(watch.liveBytes, 0);
        ASSERT_EQ(zpsdk_host_start_count(), 0U);
    });
    std::cout << failures << " allocations failed in turn\n";
    // With no failures at all, the checks above would have shown nothing about running out of
    // memory.
    EXPECT_GT(failures, 0);
}

// A begin that runs out of memory says so: it is not taken for audio that the algorithm refuses.
// (The feature extractor's graph reports any exception of its modules as its own failure.)
TEST(AllocationFailure, ABeginWithoutMemorySaysLackOfMemory) {
    // Made before the failures begin, so its own allocations are not among those that fail.
    const RunningModule module;
    for (const char* name : {"QUOR-Q-3s-MQ", "QUOR-Q-6s-MQ", "QUOR-Q-1.5s-LQ", "QUOR-R",
                             "MicroQUOR-Q", "NanoQUOR-Q", "Tessimo-Q", "Tessimo-R", "TVR5"}) {
        failEachAllocation([&](const Allocations& watch) {
            DspFeatureHandle* stream = nullptr;
            const zpsdk_result code =
                zpsdk_dsp_feature_audio_begin(module.user, name, 11025, 16, 2, &stream);
            // Comes after the call under test, because the release and the checks' messages may
            // allocate too.
            const Unwatched unwatched;
            if (code == ZPSDK_SUCCESS) {
                EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
                return;
            }
            EXPECT_EQ(code, ZPSDK_DSP_OUT_OF_MEMORY) << name << ", allocation " << watch.failing;
            // The returned code is not enough: the host's last error must also carry the number of
            // the underlying result.
            EXPECT_EQ(ZPSDK_RESULT_NUMBER(zpsdk_host_last_error()->raw_result), 0x0002U)
                << name << ", allocation " << watch.failing << ": raw 0x" << std::hex
                << zpsdk_host_last_error()->raw_result;
        });
    }
}

using AllocationFailureIn = EachAlgorithm;

TEST_P(AllocationFailureIn, AStreamIsReportedOrChangesNothing) {
    const RunningModule module;
    const Input input = inputFor(GetParam(), 11025);
    // The outcome with no allocation failing is the standard for the runs below, so it must itself
    // be a success.
    const Outcome undisturbed = runStream(module, GetParam(), input);
    ASSERT_EQ(undisturbed.firstFailure, ZPSDK_SUCCESS);

    const auto failures = failEachAllocation([&](const Allocations& watch) {
        const Outcome outcome = runStream(module, GetParam(), input);
        const Unwatched unwatched;
        EXPECT_EQ(watch.liveBytes, 0) << "after failing allocation " << watch.failing;
        // A run may differ from the undisturbed one only if an allocation failed and the stream
        // reported an error. If no allocation failed, or one did and no error was reported, the
        // outcome must be the same, so a failure that is passed over in silence can't alter the
        // output unnoticed.
        if (!watch.hasFailed() || !ZPSDK_IS_ERROR(outcome.firstFailure)) {
            EXPECT_EQ(outcome, undisturbed) << "after failing allocation " << watch.failing;
        }
    });
    std::cout << failures << " allocations failed in turn\n";
    EXPECT_GT(failures, 0);
}

// Makes one test for each algorithm, so a failure names the algorithm it belongs to.
INSTANTIATE_TEST_SUITE_P(All, AllocationFailureIn, EachAlgorithm::values(), EachAlgorithm::name);

}  // namespace
}  // namespace test
