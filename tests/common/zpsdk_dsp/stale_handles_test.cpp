// What a caller holds after a release or a shutdown: the table that the host handed out, and
// handles that were released, whose addresses may since have gone to new ones.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/module.h"
#include "zpsdk/dsp.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace {

// A handle that the host no longer knows: its own code, and the module's for it.
constexpr zpsdk_result kUnknownToTheModule = 0x90a10320;

const ManagerHandle& manager = *zpsdk_host_manager();

// The pointer itself, as a user keeps it.
const zpsdk_dsp_interface* acquireTable() {
    const void* table = nullptr;
    EXPECT_EQ(manager.acquire_interface(ZPSDK_DSP_INTERFACE, nullptr, nullptr, &table),
              ZPSDK_SUCCESS);
    return static_cast<const zpsdk_dsp_interface*>(table);
}

zpsdk_result openSession(const zpsdk_dsp_interface& table, DspInterfaceHandle** session) {
    return table.create_pcm_session(ZPSDK_DSP_ID_QUOR_Q_3S_MQ, 11025, ZPSDK_DSP_FORMAT_SIGNED_16, 1,
                                    0, nullptr, nullptr, session);
}

DspFeatureHandle* begin(void* user) {
    DspFeatureHandle* stream = nullptr;
    EXPECT_EQ(zpsdk_dsp_feature_audio_begin(user, "QUOR-Q-3s-MQ", 11025, 16, 1, &stream),
              ZPSDK_SUCCESS);
    return stream;
}

const std::array<unsigned char, 512> kPcm{};

// Each way down: the last shutdown, and the host's forced one.
class ATableKeptPast : public testing::TestWithParam<zpsdk_result (*)()> {};

TEST_P(ATableKeptPast, AShutdownAnswersThatTheModuleIsDownUntilItIsUpAgain) {
    ASSERT_EQ(zpsdk_dsp_initialize(&manager), ZPSDK_SUCCESS);
    const zpsdk_dsp_interface* table = acquireTable();
    DspInterfaceHandle* before = nullptr;
    ASSERT_EQ(openSession(*table, &before), ZPSDK_SUCCESS);
    if (GetParam() == zpsdk_dsp_shutdown) {
        ASSERT_EQ(table->release_session(before), ZPSDK_SUCCESS);
    }
    ASSERT_EQ(GetParam()(), ZPSDK_SUCCESS);

    DspInterfaceHandle* session = nullptr;
    std::uint8_t complete = 0;
    std::uint32_t count = 0;
    EXPECT_EQ(openSession(*table, &session), ZPSDK_HOST_NOT_INITIALIZED);
    EXPECT_EQ(table->alg_count(&count), ZPSDK_HOST_NOT_INITIALIZED);
    EXPECT_EQ(table->write_pcm(before, kPcm.data(), kPcm.size(), 0, &complete),
              ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_EQ(table->end_of_write(before, nullptr), ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_EQ(table->release_session(before), ZPSDK_HOST_UNKNOWN_HANDLE);

    ASSERT_EQ(zpsdk_dsp_initialize(&manager), ZPSDK_SUCCESS);
    EXPECT_EQ(acquireTable(), table);
    ASSERT_EQ(openSession(*table, &session), ZPSDK_SUCCESS);
    EXPECT_EQ(table->write_pcm(session, kPcm.data(), kPcm.size(), 0, &complete), ZPSDK_SUCCESS);
    EXPECT_EQ(table->release_session(session), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(EachShutdown, ATableKeptPast,
                         testing::Values(zpsdk_dsp_shutdown, zpsdk_host_force_shutdown),
                         [](const auto& each) {
                             return each.param == zpsdk_dsp_shutdown ? "Last" : "Forced";
                         });

// Between the release and the stale call the address may go to a new handle, as it mostly does
// at once with the C library's allocator, or after other handles have come and gone.
class AReleasedHandle : public testing::TestWithParam<int> {
protected:
    // Opens and releases that many streams.
    void churn() {
        for (int round = 0; round < GetParam(); ++round) {
            EXPECT_EQ(zpsdk_dsp_feature_release(begin(module.user)), ZPSDK_SUCCESS);
        }
    }

    test::RunningModule module;
};

TEST_P(AReleasedHandle, IsRefusedEvenWhereItsAddressWentToANewStream) {
    DspFeatureHandle* stale = begin(module.user);
    ASSERT_EQ(zpsdk_dsp_feature_release(stale), ZPSDK_SUCCESS);
    churn();
    DspFeatureHandle* fresh = begin(module.user);

    EXPECT_EQ(zpsdk_dsp_feature_audio_write(stale, kPcm.data(), kPcm.size(), nullptr),
              kUnknownToTheModule);
    EXPECT_EQ(zpsdk_dsp_feature_release(stale), kUnknownToTheModule);
    EXPECT_EQ(zpsdk_dsp_feature_release(fresh), ZPSDK_SUCCESS);
}

TEST_P(AReleasedHandle, IsRefusedEvenWhereItsAddressWentToANewSession) {
    DspInterfaceHandle* stale = nullptr;
    ASSERT_EQ(openSession(*module.table, &stale), ZPSDK_SUCCESS);
    ASSERT_EQ(module.table->release_session(stale), ZPSDK_SUCCESS);
    churn();
    DspInterfaceHandle* fresh = nullptr;
    ASSERT_EQ(openSession(*module.table, &fresh), ZPSDK_SUCCESS);

    EXPECT_EQ(module.table->release_session(stale), ZPSDK_HOST_UNKNOWN_HANDLE);
    std::uint8_t complete = 0;
    EXPECT_EQ(module.table->write_pcm(fresh, kPcm.data(), kPcm.size(), 0, &complete),
              ZPSDK_SUCCESS);
    EXPECT_EQ(module.table->release_session(fresh), ZPSDK_SUCCESS);
}

TEST_P(AReleasedHandle, IsRefusedEvenWhereItsAddressWentToANewUser) {
    void* stale = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&stale), ZPSDK_SUCCESS);
    ASSERT_EQ(zpsdk_manager_handle_release(stale), ZPSDK_SUCCESS);
    churn();
    void* fresh = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&fresh), ZPSDK_SUCCESS);

    DspFeatureHandle* stream = nullptr;
    EXPECT_EQ(zpsdk_dsp_feature_audio_begin(stale, "QUOR-Q-3s-MQ", 11025, 16, 1, &stream),
              kUnknownToTheModule);
    EXPECT_EQ(zpsdk_manager_handle_release(stale), ZPSDK_HOST_UNKNOWN_HANDLE);
    EXPECT_EQ(zpsdk_manager_handle_release(fresh), ZPSDK_SUCCESS);
}

// zpsdk/host.h holds back the addresses of the last 256 handles released.
INSTANTIATE_TEST_SUITE_P(AfterOtherHandles, AReleasedHandle, testing::Values(0, 1, 254),
                         [](const auto& each) { return std::to_string(each.param); });

TEST(AReleasedStream, IsRefusedAfterAForcedShutdownAndANewStart) {
    ASSERT_EQ(zpsdk_dsp_initialize(&manager), ZPSDK_SUCCESS);
    void* user = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);
    DspFeatureHandle* stale = begin(user);
    ASSERT_EQ(zpsdk_host_force_shutdown(), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_feature_audio_write(stale, kPcm.data(), kPcm.size(), nullptr),
              ZPSDK_DSP_NOT_INITIALIZED);

    ASSERT_EQ(zpsdk_dsp_initialize(&manager), ZPSDK_SUCCESS);
    DspFeatureHandle* fresh = begin(user);
    EXPECT_EQ(zpsdk_dsp_feature_audio_write(stale, kPcm.data(), kPcm.size(), nullptr),
              kUnknownToTheModule);
    EXPECT_EQ(zpsdk_dsp_feature_release(fresh), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

}  // namespace
