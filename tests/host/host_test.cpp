/*
 * Exercises the host through its manager, the tables it hands out and its plain calls: modules,
 * handles, interfaces, forced shutdowns, the allocator, users and errors. The tests share one
 * host, so what a test registers or sets stays for the next unless it takes it back. A handle here
 * is mostly the address of a local int, and the usual delete callback adds one to that int, which
 * then tells how often the handle was released. Shutdown callbacks get no argument, so what they
 * need lies in variables beside them. Where two threads must meet at a certain point, latches hold
 * one until the other has done its part.
 */
#include "zpsdk/host.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Given when a handle is registered and again when it is validated; the two must match.
constexpr std::uint32_t kMagic = 0x1234;

const ManagerHandle& manager = *zpsdk_host_manager();

const HandleManagerInterface& handleManager() {
    const void* table = nullptr;
    manager.acquire_interface(ZPSDK_HANDLE_MANAGER_INTERFACE, nullptr, nullptr, &table);
    return *static_cast<const HandleManagerInterface*>(table);
}

// The object registered as the handle is itself the counter, so `counter` is the handle's address.
zpsdk_result countRelease(void* counter) {
    ++*static_cast<int*>(counter);
    return ZPSDK_SUCCESS;
}

TEST(Host, AHandleIsValidFromItsRegistrationToItsReleaseAndKeepsItsModuleInUse) {
    const HandleManagerInterface& handles = handleManager();
    void* module = nullptr;
    ASSERT_EQ(manager.register_module(0x42, "test", nullptr, &module), ZPSDK_SUCCESS);
    int releases = 0;
    EXPECT_EQ(handles.validate(&releases, kMagic), ZPSDK_HOST_UNKNOWN_HANDLE);

    ASSERT_EQ(handles.register_handle(module, &releases, kMagic, countRelease), ZPSDK_SUCCESS);
    EXPECT_EQ(handles.validate(&releases, kMagic), ZPSDK_SUCCESS);
    // A known address with another magic is a wrong handle, not an unknown one; the two results
    // tell a mistaken type from a handle that is gone.
    EXPECT_EQ(handles.validate(&releases, kMagic + 1), ZPSDK_HOST_WRONG_HANDLE);
    EXPECT_EQ(handles.check_user(&releases), ZPSDK_HOST_WRONG_HANDLE);
    EXPECT_NE(manager.module_in_use(module), 0U);

    EXPECT_EQ(handles.release(&releases), ZPSDK_SUCCESS);
    // The second release finds no entry and so doesn't run the delete callback again, which the
    // count of 1 below confirms.
    EXPECT_EQ(handles.release(&releases), ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(manager.module_in_use(module), 0U);
}

// A release whose delete callback is still running, as a stream's does while the module destroys
// it. The callback waits until the module has been asked.
std::latch asked(1);
// Set by the callback when it has begun, so the test asks about the module while the release is
// under way and not before it.
std::atomic<bool> releasing;

zpsdk_result waitToBeAsked(void* /*object*/) {
    releasing = true;
    asked.wait();
    return ZPSDK_SUCCESS;
}

TEST(Host, AModuleIsInUseUntilTheDeleteCallbackOfAReleaseHasReturned) {
    void* module = nullptr;
    ASSERT_EQ(manager.register_module(0x43, "test", nullptr, &module), ZPSDK_SUCCESS);
    int object = 0;
    ASSERT_EQ(handleManager().register_handle(module, &object, kMagic, waitToBeAsked),
              ZPSDK_SUCCESS);
    // The release needs a thread of its own, because its callback blocks until the test has put
    // its questions.
    std::jthread release([&] { EXPECT_EQ(zpsdk_manager_handle_release(&object), ZPSDK_SUCCESS); });
    while (!releasing) {
        std::this_thread::yield();
    }
    // The handle is gone as soon as its callback runs, while its module still counts as in use:
    // what the callback executes may be the module's code.
    EXPECT_EQ(handleManager().validate(&object, kMagic), ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_NE(manager.module_in_use(module), 0U);
    // This must come before the join. Until then the callback waits, and so would the destructor
    // of `release`, so a check that leaves the test early must not stand between the two.
    asked.count_down();
    release.join();
    EXPECT_EQ(manager.module_in_use(module), 0U);
}

// An address released, registered again for another module and released once more, all inside
// the first release's delete callback: each release keeps its own entry, so the first module is
// still in use until its callback returns.
void* firstModule = nullptr;
void* secondModule = nullptr;
// Starts at 0, so the test fails if the callback never runs.
std::uint32_t firstInUseInside = 0;

zpsdk_result releaseAgainForAnotherModule(void* object) {
    // Registered with no delete callback, so the inner release ends at once and doesn't come back
    // into this function.
    EXPECT_EQ(handleManager().register_handle(secondModule, object, kMagic, nullptr),
              ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_manager_handle_release(object), ZPSDK_SUCCESS);
    // Asked after the inner release is complete. Were entries told apart by address alone, that
    // release could have removed the outer one's entry, and the first module would seem free.
    firstInUseInside = manager.module_in_use(firstModule);
    return ZPSDK_SUCCESS;
}

TEST(Host, TwoReleasesOfOneAddressAtOnceKeepTheirOwnModulesInUse) {
    ASSERT_EQ(manager.register_module(0x44, "first", nullptr, &firstModule), ZPSDK_SUCCESS);
    ASSERT_EQ(manager.register_module(0x45, "second", nullptr, &secondModule), ZPSDK_SUCCESS);
    int object = 0;
    ASSERT_EQ(
        handleManager().register_handle(firstModule, &object, kMagic, releaseAgainForAnotherModule),
        ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_manager_handle_release(&object), ZPSDK_SUCCESS);
    EXPECT_NE(firstInUseInside, 0U);
    EXPECT_EQ(manager.module_in_use(firstModule), 0U);
    EXPECT_EQ(manager.module_in_use(secondModule), 0U);
}

TEST(Host, AnInterfaceIsCopiedAndFoundByNameUntilItIsUnregistered) {
    void* module = nullptr;
    manager.register_module(0x42, "test", nullptr, &module);
    // Four characters with the terminating zero, so the copy can be compared as a string.
    std::array<char, 4> table{"abc"};
    void* registration = nullptr;
    const auto offer = [&] {
        return manager.register_interface(module, "x", nullptr, table.data(), table.size(), nullptr,
                                          &registration);
    };
    ASSERT_EQ(offer(), ZPSDK_SUCCESS);
    // `registration` is passed again here and used below to unregister, so the refused offer has
    // to leave it as the first one set it.
    EXPECT_EQ(offer(), ZPSDK_HOST_ALREADY_EXISTS);
    // Clears the source after the offer. The "abc" found below can then come from nowhere but the
    // host's copy.
    table = {};

    const void* found = nullptr;
    ASSERT_EQ(manager.acquire_interface("x", nullptr, nullptr, &found), ZPSDK_SUCCESS);
    EXPECT_STREQ(static_cast<const char*>(found), "abc");
    manager.unregister_interface(registration, nullptr);
    EXPECT_EQ(manager.acquire_interface("x", nullptr, nullptr, &found), ZPSDK_HOST_NOT_FOUND);
}

// A module of the application's own, which offers an interface and doesn't ask back. Its shutdown
// callback runs `onShutdown`.
struct OwnModule {
    OwnModule(uint32_t area, zpsdk_shutdown_callback onShutdown) {
        EXPECT_EQ(manager.register_module(area, "own", onShutdown, &module), ZPSDK_SUCCESS);
        // The table offered is the parameter `area`, which ends with the constructor; that works
        // because the host copies the table.
        EXPECT_EQ(manager.register_interface(module, "own", nullptr, &area, sizeof area, nullptr,
                                             &registration),
                  ZPSDK_SUCCESS);
    }
    // Takes the name "own" back, since a name can be offered once at a time and the next
    // `OwnModule` uses the same one.
    ~OwnModule() { manager.unregister_interface(registration, nullptr); }
    OwnModule(const OwnModule&) = delete;
    OwnModule& operator=(const OwnModule&) = delete;

    void* module = nullptr;
    void* registration = nullptr;
};

// The callback waits while another thread starts the module again and registers a handle of the
// new start-up.
std::latch restarting(1);
std::latch restarted(1);

// Runs on the forcing thread. It first lets the test go on, then holds the shutdown half done
// until the module has been registered again.
zpsdk_result waitForTheRestart() {
    restarting.count_down();
    restarted.wait();
    return ZPSDK_SUCCESS;
}

TEST(Host, AForcedShutdownReleasesOnlyTheHandlesOfTheStartUpThatItEnded) {
    const OwnModule own(0x46, waitForTheRestart);
    int before = 0;
    int after = 0;
    ASSERT_EQ(handleManager().register_handle(own.module, &before, kMagic, countRelease),
              ZPSDK_SUCCESS);
    zpsdk_result forced = 1;
    {
        // The block ends by joining this thread, so `forced` is written before it is read below.
        const std::jthread forcing([&] { forced = zpsdk_host_force_shutdown(); });
        restarting.wait();
        void* again = nullptr;
        EXPECT_EQ(manager.register_module(0x46, "own", waitForTheRestart, &again), ZPSDK_SUCCESS);
        EXPECT_EQ(handleManager().register_handle(again, &after, kMagic, countRelease),
                  ZPSDK_SUCCESS);
        restarted.count_down();
    }
    EXPECT_EQ(forced, ZPSDK_SUCCESS);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0) << "a handle of the new start-up was released";
    EXPECT_EQ(handleManager().validate(&after, kMagic), ZPSDK_SUCCESS);
    // Released by hand, since the forced shutdown rightly left it, and the host must not keep the
    // address of a local variable.
    EXPECT_EQ(zpsdk_manager_handle_release(&after), ZPSDK_SUCCESS);
}

// Whatever a callback of the host throws stays in the host, and leaves nothing half done.
zpsdk_result throwOnRelease(void* /*object*/) {
    throw std::runtime_error("delete");
}

zpsdk_result throwOnShutdown() {
    throw std::runtime_error("shutdown");
}

TEST(Host, ADeleteCallbackThatThrowsStillReleasesItsHandle) {
    const OwnModule own(0x47, nullptr);
    int object = 0;
    ASSERT_EQ(handleManager().register_handle(own.module, &object, kMagic, throwOnRelease),
              ZPSDK_SUCCESS);
    // The inner check sees the result and the outer one sees that nothing was thrown out of the
    // host.
    EXPECT_NO_THROW(EXPECT_EQ(zpsdk_manager_handle_release(&object), ZPSDK_SUCCESS));
    EXPECT_EQ(handleManager().validate(&object, kMagic), ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_EQ(manager.module_in_use(own.module), 0U) << "the release is still counted";
}

TEST(Host, AShutdownCallbackThatThrowsRefusesAndKeepsItsHandles) {
    const OwnModule own(0x48, throwOnShutdown);
    int object = 0;
    ASSERT_EQ(handleManager().register_handle(own.module, &object, kMagic, countRelease),
              ZPSDK_SUCCESS);
    EXPECT_NO_THROW(EXPECT_EQ(zpsdk_host_force_shutdown(), ZPSDK_HOST_MODULE_FAILED));
    // Still 0: a module that refuses keeps its handles, so the delete callback hasn't run.
    EXPECT_EQ(object, 0);
    EXPECT_EQ(manager.module_in_use(own.module), ZPSDK_HOST_IN_USE);
    EXPECT_EQ(zpsdk_manager_handle_release(&object), ZPSDK_SUCCESS);
}

// A module that asks back has agreed and gone down, whatever its callback answers or throws after:
// its handles are released and the forced shutdown succeeds.
void* askingModule = nullptr;

zpsdk_result askBackAndFail() {
    // The call is the asking back; its result doesn't matter. `askingModule` must be set before
    // the shutdown is forced.
    manager.module_in_use(askingModule);
    return ZPSDK_HOST_MODULE_FAILED;
}

zpsdk_result askBackAndThrow() {
    manager.module_in_use(askingModule);
    throw std::runtime_error("shutdown");
}

TEST(Host, AModuleThatAskedBackIsDownWhateverItsShutdownCallbackAnswersAfter) {
    // The second round registers the same area and interface name again, after the destructor of
    // the first round's module has freed the name.
    for (const zpsdk_shutdown_callback onShutdown : {askBackAndFail, askBackAndThrow}) {
        const OwnModule own(0x49, onShutdown);
        askingModule = own.module;
        int object = 0;
        ASSERT_EQ(handleManager().register_handle(own.module, &object, kMagic, countRelease),
                  ZPSDK_SUCCESS);
        EXPECT_NO_THROW(EXPECT_EQ(zpsdk_host_force_shutdown(), ZPSDK_SUCCESS));
        EXPECT_EQ(object, 1);
        EXPECT_EQ(handleManager().validate(&object, kMagic), ZPSDK_HOST_UNKNOWN_HANDLE);
    }
}

// A shutdown callback that forces a shutdown itself is not asked again: the nested one takes its
// module as down. Asked twice, the callback refuses rather than go on forever.
int shutdownsAsked = 0;
zpsdk_result forcedInside = 1;

zpsdk_result forceFromInside() {
    // The first call counts 1 and forces a shutdown; if the host asked this module again, the
    // second call would count 2 and refuse, which shows in `shutdownsAsked` and `forcedInside`.
    if (++shutdownsAsked > 1) {
        return ZPSDK_HOST_MODULE_FAILED;
    }
    forcedInside = zpsdk_host_force_shutdown();
    return ZPSDK_SUCCESS;
}

TEST(Host, AForcedShutdownFromAShutdownCallbackSkipsTheModuleBeingForced) {
    const OwnModule own(0x4a, forceFromInside);
    int object = 0;
    ASSERT_EQ(handleManager().register_handle(own.module, &object, kMagic, countRelease),
              ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_host_force_shutdown(), ZPSDK_SUCCESS);
    EXPECT_EQ(shutdownsAsked, 1);
    EXPECT_EQ(forcedInside, ZPSDK_SUCCESS);
    EXPECT_EQ(object, 1);
}

void* throwOnAllocate(std::size_t /*size*/) {
    throw std::runtime_error("allocate");
}

void* throwOnReallocate(void* /*memory*/, std::size_t /*size*/) {
    throw std::runtime_error("reallocate");
}

// Frees first and throws after, so the block is really gone although the call fails.
void freeAndThrow(void* memory) {
    std::free(memory);
    throw std::runtime_error("free");
}

TEST(Host, AnAllocatorThatThrowsHasNoMemory) {
    // Allocated before the throwing allocator is set, so there is a real block to reallocate and
    // free. The failed reallocation leaves it as it was, and the free that follows is still right.
    void* block = zpsdk_manager_alloc(16);
    ASSERT_NE(block, nullptr);
    constexpr zpsdk_allocator kThrowing{throwOnAllocate, throwOnReallocate, freeAndThrow};
    zpsdk_host_set_allocator(&kThrowing);
    EXPECT_NO_THROW({
        EXPECT_EQ(zpsdk_manager_alloc(16), nullptr);
        EXPECT_EQ(zpsdk_manager_realloc(block, 32), nullptr);
        EXPECT_EQ(zpsdk_manager_free(block), ZPSDK_SUCCESS);
    });
    // The host is shared, so the throwing allocator is taken out again before other tests need
    // memory.
    zpsdk_host_set_allocator(nullptr);
}

// Four threads each set an error of their own and read it back after two more calls to the host.
// Another thread's number, or an error cleared by a call that succeeded, would show. The function
// name of 100 characters comes back cut to 63.
TEST(Host, ThreadsKeepTheirOwnUsersAndErrors) {
    const auto work = [](zpsdk_result own) {
        for (int round = 0; round < 500; ++round) {
            void* user = nullptr;
            ASSERT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);
            zpsdk_manager_set_error(own, 1, std::string(100, 'f').c_str(), nullptr);
            ASSERT_EQ(handleManager().check_user(user), ZPSDK_SUCCESS);
            ASSERT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
            ASSERT_EQ(zpsdk_host_last_error()->result, own);
            ASSERT_EQ(zpsdk_host_last_error()->function, std::string(63, 'f'));
        }
    };
    // The threads are joined when the vector is destroyed at the end of the test.
    std::vector<std::jthread> threads;
    for (const zpsdk_result own : {1, 2, 3, 4}) {
        threads.emplace_back(work, own);
    }
}

}  // namespace
