/*
 * Starts and stops the module through recording or altered managers, and checks which manager
 * functions it calls, in what order, and what a failed start undoes. The manager in namespace own
 * appends one character per call to a shared string, so a full run reads MIHE?hei: capitals for
 * register and acquire, small letters for release and unregister, the question mark for the in-use
 * query. Its state is global because captureless lambdas can reach nothing else, so the fixture
 * clears it before each test. Later tests use the host's manager, or a copy with one function
 * replaced, to see how open sessions hold off a shutdown and what a forced one closes.
 */
#include <gmock/gmock.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/log_capture.h"
#include "support/watchdog.h"
#include "zpsdk/dsp.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Pair;
using testing::SizeIs;

// A manager of the caller's own. It writes down its calls and fails one of them.
namespace own {

// The tests look for this code in the last error, where it shows that the manager's own answer is
// kept although the initialise itself returns 0x90a1000a.
constexpr zpsdk_result kRefusal = 0x90800099;

std::string calls;
// The character of the call that is to fail. Zero fails none, since no call is noted as zero.
char failing;
char withoutTable;  // the interface that is acquired with success and no table
// Added to the answer of module_in_use, so a test can make the module look busy without opening
// anything.
std::uint32_t users;
// Where set, each call of the manager tries an initialise and a shutdown, and what they gave is
// kept.
const ManagerHandle* reentering;
// One pair for each call noted while reentering is set: the result of the initialise, then that of
// the shutdown.
std::vector<std::pair<zpsdk_result, zpsdk_result>> reentries;

// Records the call before deciding its result, so a failing call shows in the string too. The
// exchange clears reentering during the attempt: if the nested initialise did reach the manager,
// note would otherwise call itself without end. It is put back afterwards so that the next call
// tries again.
zpsdk_result note(char call) {
    calls += call;
    if (const ManagerHandle* manager = std::exchange(reentering, nullptr)) {
        // Kept in a statement of its own because C++ leaves the order of evaluating one call's
        // arguments open, and the initialise has to come before the shutdown.
        const zpsdk_result started = zpsdk_dsp_initialize(manager);
        reentries.emplace_back(started, zpsdk_dsp_shutdown());
        reentering = manager;
    }
    return call == failing ? kRefusal : ZPSDK_SUCCESS;
}

constexpr HandleManagerInterface kHandles{.release_interface = [](auto) { note('h'); }};
constexpr ErrorInfoInterface kErrors{.release_interface = [](auto) { note('e'); }};

constexpr ManagerHandle kManager{
    .magic = 0x1eeeeee1,
    .version = "3.06.1",
    .register_module = [](auto, auto, auto, auto) { return note('M'); },
    .module_in_use = [](auto) { return note('?') + users; },
    .register_interface = [](auto, auto, auto, auto, auto, auto, auto) { return note('I'); },
    .unregister_interface = [](auto, auto) { note('i'); },
    .acquire_interface =
        [](auto name, auto, auto, auto out) {
            // Any name but the handle manager's counts as E and gets the error table.
            const bool handles = std::string_view(name) == "_zpsdk_handlemanager_interface";
            const char call = handles ? 'H' : 'E';
            *out = call == withoutTable ? nullptr
                   : handles            ? static_cast<const void*>(&kHandles)
                                        : &kErrors;
            // A table held back through withoutTable still ends in success here, which keeps that
            // case apart from a refusal through failing.
            return note(call);
        },
};

}  // namespace own

class StartUp : public testing::Test {
protected:
    StartUp() {
        own::calls.clear();
        own::failing = 0;
        own::withoutTable = 0;
        own::users = 0;
        own::reentering = nullptr;
        own::reentries.clear();
    }

    // A start that a test leaves without its shutdown shows up in that test, not only in whichever
    // one runs next.
    ~StartUp() override { EXPECT_EQ(zpsdk_host_start_count(), 0U); }
};

// The wrong version is the right one with a zero added, so a comparison of only the first six
// characters would let it pass. The wrong magic is told by its code alone, as its message is
// empty.
TEST_F(StartUp, ABadRecordIsRefusedAndExplained) {
    const ManagerHandle wrongMagic{.magic = 1, .version = "3.06.1"};
    const ManagerHandle wrongVersion{.magic = 0x1eeeeee1, .version = "3.06.10"};
    struct Case {
        const ManagerHandle* record;
        zpsdk_result code;
        const char* message;
    };
    for (const Case& each :
         {Case{nullptr, 0x90a10001, "given manager handle was null"},
          {&wrongMagic, 0x90a10320, ""},
          {&wrongVersion, 0x90a10321, "given manager handle was from a different version SDK"}}) {
        EXPECT_EQ(zpsdk_dsp_initialize(each.record), each.code);
        EXPECT_EQ(zpsdk_host_last_error()->raw_result, each.code);
        EXPECT_STREQ(zpsdk_host_last_error()->function, "zpsdk_dsp_initialize");
        EXPECT_STREQ(zpsdk_host_last_error()->message, each.message);
    }
}

// The second initialise passes another manager and the first shutdown only takes that start back,
// so the string stays at MIHE. The last shutdown asks whether the module is in use before it
// releases both interfaces, and unregisters its own at the end.
TEST_F(StartUp, OnlyTheFirstAndTheLastCallReachTheHost) {
    EXPECT_EQ(zpsdk_dsp_initialize(&own::kManager), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
    EXPECT_EQ(own::calls, "MIHE");
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
    EXPECT_EQ(own::calls, "MIHE?hei");
}

// The manager's functions run while the module's lock is held: an initialise or a shutdown that
// they make would wait for it, and is refused at once.
TEST_F(StartUp, ALifecycleCallFromTheManagersFunctionsIsRefused) {
    // Covers the case that a nested call does wait for the lock, in which the test would hang
    // instead of failing.
    const test::Watchdog watchdog("a lifecycle call from the manager");
    own::reentering = &own::kManager;
    EXPECT_EQ(zpsdk_dsp_initialize(&own::kManager), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
    own::reentering = nullptr;
    EXPECT_EQ(own::calls, "MIHE?hei");
    // Eight characters in MIHE?hei mean eight attempts, so no function of the manager was left
    // out.
    EXPECT_THAT(own::reentries, SizeIs(own::calls.size()));
    EXPECT_THAT(own::reentries, Each(Pair(ZPSDK_DSP_INVALID_STATE, 0x90a10001)));
}

// The step that fails is not itself undone: when H is refused the string is MIH?i, with the
// registration taken back but no h. The in-use query is still made, yet its answer of one user
// does not stop the undoing. The shutdown after each round is refused because a failed start
// leaves nothing to shut down.
TEST_F(StartUp, AFailureUndoesExactlyWhatWasDone) {
    own::users = 1;  // which would hold off an ordinary shutdown
    for (const auto& [failing, calls] :
         {std::pair{'M', "M"}, {'I', "MI?"}, {'H', "MIH?i"}, {'E', "MIHE?hi"}}) {
        own::calls.clear();
        own::failing = failing;
        EXPECT_EQ(zpsdk_dsp_initialize(&own::kManager), 0x90a1000a);
        EXPECT_EQ(zpsdk_host_last_error()->raw_result, own::kRefusal);
        EXPECT_EQ(own::calls, calls);
        EXPECT_EQ(zpsdk_dsp_shutdown(), 0x90a10007);
    }
}

// Success with a null table is handled like a refusal, with the same calls to undo it. As the
// manager gave no error code, the last error holds 0x10a10003 instead.
TEST_F(StartUp, AnInterfaceAcquiredWithoutATableFailsTheStart) {
    for (const auto& [missing, calls] : {std::pair{'H', "MIH?i"}, {'E', "MIHE?hi"}}) {
        own::calls.clear();
        own::withoutTable = missing;
        EXPECT_EQ(zpsdk_dsp_initialize(&own::kManager), 0x90a1000a);
        EXPECT_EQ(zpsdk_host_last_error()->raw_result, 0x10a10003);
        EXPECT_EQ(own::calls, calls);
        EXPECT_EQ(zpsdk_dsp_shutdown(), 0x90a10007);
    }
}

TEST_F(StartUp, TheLogTellsOfStartRefusalAndStop) {
    const test::LogCapture log(ZPSDK_LOG_ERROR | ZPSDK_LOG_INFO | ZPSDK_LOG_TRACE);
    EXPECT_STREQ(zpsdk_dsp_get_version(), "3.06.1.3084");
    zpsdk_dsp_initialize(&own::kManager);
    // The refusal carries the low digits of this count: 0x70042 comes back as 0x90a10042, without
    // the 7.
    own::users = 0x70042;
    EXPECT_EQ(zpsdk_dsp_shutdown(), 0x90a10042);
    own::users = 0;
    // A refused shutdown leaves the module up, so the same call succeeds once the count is zero.
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
    EXPECT_THAT(
        log.lines,
        ElementsAre("[api_trace] 8 a10000 zpsdk_dsp_get_version",
                    "[api_trace] 8 a10000 zpsdk_dsp_initialize",
                    "- 4 a10000 DSP Initialize: Version 3.06.1.3084  Built 2015-01-15 20:41-0800",
                    "- 4 310000 DSP Initialize: Version 3.06.1.3084  Built 2015-01-15 20:41-0800",
                    "[api_trace] 8 a10000 zpsdk_dsp_shutdown",
                    "- 1 a10000 DSP Shutdown Failed: services still in use",
                    "- 1 310000 DSP Shutdown Failed: services still in use",
                    "zpsdk_dsp_shutdown 1 90a10042 -", "[api_trace] 8 a10000 zpsdk_dsp_shutdown",
                    "- 4 a10000 DSP Shutdown", "- 4 310000 DSP Shutdown"));
    // They name a function or the module, not a place in its code.
    EXPECT_THAT(log.sourceLines, Each(0U));
}

// Two starts are ended by one forced shutdown, which the fixture's check of the start count
// confirms. The user belongs to the host and is still there to be released afterwards.
TEST_F(StartUp, TheHostCanForceTheModuleDownWithAStreamOpen) {
    zpsdk_dsp_initialize(zpsdk_host_manager());
    zpsdk_dsp_initialize(zpsdk_host_manager());
    void* user = nullptr;
    zpsdk_host_create_user(&user);
    DspFeatureHandle* stream = nullptr;
    EXPECT_EQ(zpsdk_dsp_feature_audio_begin(user, "QUOR-R", 8000, 8, 1, &stream), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_host_force_shutdown(), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_feature_end_of_write(stream), 0x90a10007);
    zpsdk_manager_handle_release(user);
}

// Needs a module that has already registered its table with the host, since the result is
// dereferenced unchecked.
const zpsdk_dsp_interface& dspInterface() {
    const void* table = nullptr;
    zpsdk_host_manager()->acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &table);
    return *static_cast<const zpsdk_dsp_interface*>(table);
}

using OpenSession = zpsdk_result (*)(const zpsdk_dsp_interface&, DspInterfaceHandle**);

constexpr std::array<OpenSession, 2> kOpenSession{
    [](const zpsdk_dsp_interface& table, DspInterfaceHandle** session) {
        return table.create_pcm_session(ZPSDK_DSP_ID_TEST, 44100, ZPSDK_DSP_FORMAT_SIGNED_16, 2, 0,
                                        nullptr, nullptr, session);
    },
    [](const zpsdk_dsp_interface& table, DspInterfaceHandle** session) {
        return table.create_frame_session(ZPSDK_DSP_ID_KELBRAND, 2, 1, 0, nullptr, nullptr,
                                          session);
    },
};

TEST_F(StartUp, TheLastShutdownWaitsForTheSessionsOfTheTable) {
    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    const zpsdk_dsp_interface& table = dspInterface();
    for (const OpenSession open : kOpenSession) {
        DspInterfaceHandle* session = nullptr;
        ASSERT_EQ(open(table, &session), ZPSDK_SUCCESS);
        // One open session gives a count of 1 in the code. The refusal does not use up the single
        // start, so the session goes on working and the next round can open its own.
        EXPECT_EQ(zpsdk_dsp_shutdown(), 0x90a10001);
        std::uint32_t endFlags = 9;
        EXPECT_EQ(table.end_of_write(session, &endFlags), ZPSDK_SUCCESS);
        EXPECT_EQ(table.release_session(session), ZPSDK_SUCCESS);
        EXPECT_EQ(table.release_session(session), ZPSDK_HOST_UNKNOWN_HANDLE);
    }
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

TEST_F(StartUp, TheHostCanForceTheModuleDownWithASessionOfTheTableOpen) {
    zpsdk_dsp_initialize(zpsdk_host_manager());
    const zpsdk_dsp_interface& table = dspInterface();
    DspInterfaceHandle* session = nullptr;
    ASSERT_EQ(kOpenSession[0](table, &session), ZPSDK_SUCCESS);
    const auto release = table.release_session;  // the table goes with the module
    EXPECT_EQ(zpsdk_host_force_shutdown(), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), 0x90a10007);
    EXPECT_EQ(release(session), ZPSDK_HOST_UNKNOWN_HANDLE);  // the host has closed it
}

// The host's own manager, except that it refuses the error interface, the last step of the start-up
// that the host sees. Just before that, as another thread may at that moment, it opens a session
// through the table that the module has offered.
namespace midway {

// Starts as success so that the test also fails if the replaced function never ran.
zpsdk_result opened = ZPSDK_SUCCESS;
DspInterfaceHandle* session = nullptr;

const ManagerHandle kManager = [] {
    ManagerHandle manager = *zpsdk_host_manager();
    manager.acquire_interface = [](const char* name, void* first, void* second, const void** out) {
        const ManagerHandle& host = *zpsdk_host_manager();
        if (std::string_view(name) != ZPSDK_ERROR_INFO_INTERFACE) {
            return host.acquire_interface(name, first, second, out);
        }
        // Goes to the host's manager directly and so does not come back into this replacement.
        opened = kOpenSession[0](dspInterface(), &session);
        return own::kRefusal;
    };
    return manager;
}();

}  // namespace midway

// The table can already be acquired at that moment, but opening through it has to fail. The
// ordinary start and stop afterwards would be refused at the shutdown if the failed start had left
// a session counted.
TEST_F(StartUp, NoSessionOpensOnAModuleThatIsStillComingUp) {
    EXPECT_EQ(zpsdk_dsp_initialize(&midway::kManager), ZPSDK_DSP_START_FAILED);
    EXPECT_NE(midway::opened, ZPSDK_SUCCESS);
    EXPECT_EQ(midway::session, nullptr);

    ASSERT_EQ(zpsdk_dsp_initialize(zpsdk_host_manager()), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS) << "a session of the failed start is open";
}

}  // namespace
