/*
 * Runs failing functions under `catchingFailures` and compares the logged source lines and texts
 * with those expected. The expected lines come from `__LINE__`, so each offset depends on where
 * its statement stands.
 */
#include <gmock/gmock.h>

#include <array>
#include <vector>

#include "qelt/qelt_fingerprint/session/whole_stream.h"
#include "qelt/qelt_guard.h"
#include "support/log_capture.h"

namespace zpsdk {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr LogSource kSource{"guard_test", Package::string};
constexpr ResultCode kRefused = kSource.error(Reason::invalidArgument);

TEST(Guard, AnErrorIsLoggedWhereItAroseInTheGuardsFile) {
    const test::LogCapture log(ZPSDK_LOG_ERROR);
    std::vector<std::uint32_t> expected;

    const auto refuse = [] { require(false, kRefused); };
    // Names the line above, where `require` fails, and not the guard below, so nothing may come
    // between them.
    expected.push_back(__LINE__ - 1);
    catchingFailures(kSource, refuse);

    // A code that is returned, and a failure that arose in another file, are logged at the guard.
    expected.push_back(__LINE__ + 1);
    catchingFailures(kSource, [] { return kRefused; });
    // Two entries, where `onlyBlock` accepts one; its failure arises outside this file.
    const std::array<FingerprintBlock*, 2> twoBlocks{};
    expected.push_back(__LINE__ + 1);
    catchingFailures(kSource, [&] { static_cast<void>(onlyBlock(twoBlocks)); });

    EXPECT_THAT(log.sourceLines, ElementsAreArray(expected));
    EXPECT_THAT(log.lines, ElementsAre("guard_test 1 90050001 -", "guard_test 1 90050001 -",
                                       "guard_test 1 9018000b -"));
}

}  // namespace
}  // namespace zpsdk
