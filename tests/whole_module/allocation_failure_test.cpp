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
            ASSERT_TRUE(watch.hasFailed());
        }
        ASSERT_EQ(watch.liveBytes, 0);
        ASSERT_EQ(zpsdk_host_start_count(), 0U);
    });
    std::cout << failures << " allocations failed in turn\n";
    EXPECT_GT(failures, 0);
}

using AllocationFailureIn = EachAlgorithm;

TEST_P(AllocationFailureIn, AStreamIsReportedOrChangesNothing) {
    const RunningModule module;
    const Input input = inputFor(GetParam(), 11025);
    const Outcome undisturbed = runStream(module, GetParam(), input);
    ASSERT_EQ(undisturbed.firstFailure, ZPSDK_SUCCESS);

    const auto failures = failEachAllocation([&](const Allocations& watch) {
        const Outcome outcome = runStream(module, GetParam(), input);
        const Unwatched unwatched;
        EXPECT_EQ(watch.liveBytes, 0) << "after failing allocation " << watch.failing;
        if (!watch.hasFailed() || !ZPSDK_IS_ERROR(outcome.firstFailure)) {
            EXPECT_EQ(outcome, undisturbed) << "after failing allocation " << watch.failing;
        }
    });
    std::cout << failures << " allocations failed in turn\n";
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(All, AllocationFailureIn, EachAlgorithm::values(), EachAlgorithm::name);

}  // namespace
}  // namespace test
