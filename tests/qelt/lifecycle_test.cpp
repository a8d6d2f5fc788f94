/*
 * Checks how modules start and stop: counted starts, undoing a failed start, dependencies, and the
 * thread slot kept in `zpsdk_manager_tls_index`. Traced services append letters to the shared
 * string `events`, which gives the order of their calls. The index and the host's start count are
 * global, so tests must put back what they change.
 */
#include <gmock/gmock.h>

#include <string>

#include "qelt/qelt_modules.h"
#include "qelt/qelt_thread_slot.h"
#include "support/allocations.h"
#include "support/log_capture.h"
#include "zpsdk/host.h"

namespace zpsdk {
namespace {

using testing::ElementsAre;

std::string events;

// Starting adds the capital letter and stopping the small one, so "ABba" reads as two starts
// undone in reverse. The start is traced before its outcome is returned, so a failing one shows
// too.
template <char kName, ResultCode kOutcome = kOk>
constexpr Service kTraced{[] {
                              events += kName;
                              return kOutcome;
                          },
                          [] {
                              events += kName - 'A' + 'a';
                              return kOk;
                          }};

TEST(Lifecycle, OnlyTheFirstStartAndTheLastStopDoWork) {
    constexpr std::array kServices{kTraced<'A'>, kTraced<'B'>};
    Lifecycle module("test", kServices);
    events.clear();
    EXPECT_EQ(module.initialize(), kOk);
    EXPECT_EQ(module.initialize(), kOk);
    EXPECT_EQ(module.shutdown(), kOk);
    EXPECT_EQ(events, "AB");
    EXPECT_EQ(module.shutdown(), kOk);
    // One stop more than there were starts gives 7 and runs no service.
    EXPECT_EQ(module.shutdown(), 7U);
    EXPECT_EQ(events, "ABba");
}

TEST(Lifecycle, AFailedStartIsUndoneAndLogged) {
    constexpr std::array kServices{kTraced<'A'>, kTraced<'B', 0x90020282>, kTraced<'C'>};
    Lifecycle module("test", kServices);
    const test::LogCapture log(ZPSDK_LOG_ERROR);
    events.clear();
    EXPECT_EQ(module.initialize(), 10U);
    // B was called but failed, so it is not stopped; A is, and C is never started. The caller gets
    // 10, while B's own code goes to the log.
    EXPECT_EQ(events, "ABa");
    EXPECT_EQ(module.count(), 0U);
    EXPECT_THAT(log.lines, ElementsAre("test 1 90020282 -"));
}

TEST(Modules, HdoBringsItsDependenciesUpAndDownEvenWithoutMemory) {
    const auto failures = test::failEachAllocation([](const test::Allocations& watch) {
        ASSERT_EQ(qelt_hdo_initialize(), kOk);
        EXPECT_EQ(qelt_datatypes_is_initialized(), 1U);
        EXPECT_EQ(qelt_xml_is_initialized(), 1U);
        EXPECT_NE(zpsdk_manager_tls_index, 0U);
        EXPECT_EQ(qelt_hdo_shutdown(), kOk);
        EXPECT_EQ(zpsdk_host_start_count(), 0U);
        EXPECT_EQ(zpsdk_manager_tls_index, 0U);
        EXPECT_EQ(watch.liveBytes, 0);
    });
    // Without this the test would also pass if no allocation had ever been refused.
    EXPECT_GT(failures, 0);
}

TEST(ThreadSlot, TheHostsIndexIsLeftAlone) {
    zpsdk_manager_tls_index = 77;
    qelt_thread_initialize();
    qelt_thread_shutdown();
    // Puts the index back to 0 while checking it, as a value left over would look like the host's
    // own to later tests.
    EXPECT_EQ(std::exchange(zpsdk_manager_tls_index, 0), 77U);
}

TEST(ThreadSlot, TheLastShutdownFreesTheCallersRecord) {
    const test::Allocations watch;
    qelt_thread_initialize();
    int destroyed = 0;
    auto record = makeHost<ThreadRecord>();
    // Both entries share the counter, but only the first has a destructor, so the count must end
    // at 1 and the null one be skipped.
    record->entries = {{"a", &destroyed, [](void* count) { ++*static_cast<int*>(count); }},
                       {"b", &destroyed, nullptr}};
    platform::setTlsValue(zpsdk_manager_tls_index, record.release());
    qelt_thread_shutdown();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(watch.liveBytes, 0);
}

TEST(ThreadSlot, WithoutAFreeIndexTheModuleStaysDown) {
    std::vector<platform::TlsIndex> taken;
    // Index 0 means that none is left, which ends the loop with all of them taken. They are freed
    // below so that later tests can start the module.
    while (const platform::TlsIndex index = platform::allocateTlsIndex()) {
        taken.push_back(index);
    }
    EXPECT_EQ(qelt_thread_initialize(), 10U);
    EXPECT_EQ(zpsdk_host_start_count(), 0U);
    std::ranges::for_each(taken, platform::freeTlsIndex);
}

}  // namespace
}  // namespace zpsdk
