#include "zpsdk/host.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kMagic = 0x1234;

const ManagerHandle& manager = *zpsdk_host_manager();

const HandleManagerInterface& handleManager() {
    const void* table = nullptr;
    manager.acquire_interface(ZPSDK_HANDLE_MANAGER_INTERFACE, nullptr, nullptr, &table);
    return *static_cast<const HandleManagerInterface*>(table);
}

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
    EXPECT_EQ(handles.validate(&releases, kMagic + 1), ZPSDK_HOST_WRONG_HANDLE);
    EXPECT_EQ(handles.check_user(&releases), ZPSDK_HOST_WRONG_HANDLE);
    EXPECT_NE(manager.module_in_use(module), 0U);

    EXPECT_EQ(handles.release(&releases), ZPSDK_SUCCESS);
    EXPECT_EQ(handles.release(&releases), ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(manager.module_in_use(module), 0U);
}

// A release whose delete callback is still running, as a stream's does while the module destroys
// it. The callback waits until the module has been asked.
std::latch asked(1);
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
    std::jthread release([&] { EXPECT_EQ(zpsdk_manager_handle_release(&object), ZPSDK_SUCCESS); });
    while (!releasing) {
        std::this_thread::yield();
    }
    EXPECT_EQ(handleManager().validate(&object, kMagic), ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_NE(manager.module_in_use(module), 0U);
    asked.count_down();
    release.join();
    EXPECT_EQ(manager.module_in_use(module), 0U);
}

// An address released, registered again for another module and released once more, all inside
// the first release's delete callback: each release keeps its own entry, so the first module is
// still in use until its callback returns.
void* firstModule = nullptr;
void* secondModule = nullptr;
std::uint32_t firstInUseInside = 0;

zpsdk_result releaseAgainForAnotherModule(void* object) {
    EXPECT_EQ(handleManager().register_handle(secondModule, object, kMagic, nullptr),
              ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_manager_handle_release(object), ZPSDK_SUCCESS);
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
    std::array<char, 4> table{"abc"};
    void* registration = nullptr;
    const auto offer = [&] {
        return manager.register_interface(module, "x", nullptr, table.data(), table.size(), nullptr,
                                          &registration);
    };
    ASSERT_EQ(offer(), ZPSDK_SUCCESS);
    EXPECT_EQ(offer(), ZPSDK_HOST_ALREADY_EXISTS);
    table = {};

    const void* found = nullptr;
    ASSERT_EQ(manager.acquire_interface("x", nullptr, nullptr, &found), ZPSDK_SUCCESS);
    EXPECT_STREQ(static_cast<const char*>(found), "abc");
    manager.unregister_interface(registration, nullptr);
    EXPECT_EQ(manager.acquire_interface("x", nullptr, nullptr, &found), ZPSDK_HOST_NOT_FOUND);
}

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
    std::vector<std::jthread> threads;
    for (const zpsdk_result own : {1, 2, 3, 4}) {
        threads.emplace_back(work, own);
    }
}

}  // namespace
