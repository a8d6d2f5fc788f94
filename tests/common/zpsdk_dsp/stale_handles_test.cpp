// What a caller holds after a release or a shutdown: the table that the host handed out, handles
// that were released, whose addresses may since have gone to new ones, and the memory they held.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/module.h"
#include "support/signals.h"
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

// A host of one's own, which gets the module's table as the module registers it: its sessions are
// the module's own, which no host counts or checks.
namespace own {

const zpsdk_dsp_interface* table = nullptr;

const ManagerHandle kManager = [] {
    ManagerHandle own = *zpsdk_host_manager();
    own.register_interface = [](void* module, const char* name, void* first, const void* found,
                                std::uint64_t size, void* second, void** out) {
        if (std::string_view(name) == ZPSDK_DSP_INTERFACE) {
            table = static_cast<const zpsdk_dsp_interface*>(found);
        }
        return zpsdk_host_manager()->register_interface(module, name, first, found, size, second,
                                                        out);
    };
    return own;
}();

}  // namespace own

// A session that such a host keeps across the module's going down and up again is refused by
// every function of the table that takes a session, since what it holds is of a start-up that
// has ended; and it can still be released.
TEST(ASessionOfAnEarlierStartUp, IsRefusedByEveryFunctionOfTheTable) {
    ASSERT_EQ(zpsdk_dsp_initialize(&own::kManager), ZPSDK_SUCCESS);
    ASSERT_NE(own::table, nullptr);
    const zpsdk_dsp_interface& table = *own::table;
    DspInterfaceHandle* stale = nullptr;
    ASSERT_EQ(openSession(table, &stale), ZPSDK_SUCCESS);
    ASSERT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
    ASSERT_EQ(zpsdk_dsp_initialize(&own::kManager), ZPSDK_SUCCESS);

    std::uint8_t complete = 0;
    std::uint32_t number = 0;
    const char* text = nullptr;
    char* output = nullptr;
    const std::pair<const char*, zpsdk_result> answers[]{
        {"write_pcm", table.write_pcm(stale, kPcm.data(), kPcm.size(), 0, &complete)},
        {"write_frames", table.write_frames(stale, kPcm.data(), 16, 8, 0, &complete)},
        {"write", table.write(stale, kPcm.data(), kPcm.size(), &complete)},
        {"end_of_write", table.end_of_write(stale, &number)},
        {"info_by_key", table.info_by_key(stale, ZPSDK_DSP_INFO_NAME, &text)},
        {"retrieve", table.retrieve(stale, nullptr, 0, &output)},
    };
    for (const auto& [name, answer] : answers) {
        EXPECT_EQ(answer, ZPSDK_DSP_NOT_INITIALIZED) << name;
    }
    EXPECT_EQ(table.release_session(stale), ZPSDK_SUCCESS);
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

// The host's allocator, which counts the blocks that are out, and stops nothing.
std::atomic<long> blocksOut = 0;

void* countedAllocate(std::size_t size) {
    void* memory = std::malloc(size);
    blocksOut += memory != nullptr ? 1 : 0;
    return memory;
}

void* countedReallocate(void* memory, std::size_t size) {
    void* moved = std::realloc(memory, size);
    blocksOut += memory == nullptr && moved != nullptr ? 1 : 0;
    return moved;
}

void countedFree(void* memory) {
    blocksOut -= memory != nullptr ? 1 : 0;
    std::free(memory);
}

constexpr zpsdk_allocator kCounted{countedAllocate, countedReallocate, countedFree};

// Streams with blocks and a text, released either one by one or by a forced shutdown: each way
// the module gives back every block that it took from the start-up on.
TEST(AForcedShutdown, FreesTheBlocksAndTextsOfTheStreamsThatItReleases) {
    void* user = nullptr;
    ASSERT_EQ(zpsdk_host_create_user(&user), ZPSDK_SUCCESS);
    const test::Bytes pcm = test::pcm16(test::noise(test::Seconds(10), 11025));
    zpsdk_host_set_allocator(&kCounted);
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "released by the forced shutdown" : "released one by one");
        blocksOut = 0;
        ASSERT_EQ(zpsdk_dsp_initialize(&manager), ZPSDK_SUCCESS);
        std::vector<DspFeatureHandle*> streams;
        for (int count = 0; count < 2; ++count) {
            DspFeatureHandle* stream = begin(user);
            ASSERT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data(), pcm.size(), nullptr),
                      ZPSDK_SUCCESS);
            ASSERT_EQ(zpsdk_dsp_feature_end_of_write(stream), ZPSDK_SUCCESS);
            const char* text = nullptr;
            ASSERT_EQ(zpsdk_dsp_feature_retrieve_data(stream, nullptr, &text), ZPSDK_SUCCESS);
            ASSERT_NE(text, nullptr);
            streams.push_back(stream);
        }
        for (DspFeatureHandle* stream : forced ? std::vector<DspFeatureHandle*>{} : streams) {
            EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
        }
        EXPECT_EQ(zpsdk_host_force_shutdown(), ZPSDK_SUCCESS);
        EXPECT_EQ(blocksOut, 0);
    }
    zpsdk_host_set_allocator(nullptr);
    EXPECT_EQ(zpsdk_manager_handle_release(user), ZPSDK_SUCCESS);
}

// A session of such a host released from its own block callback: it is freed only once the write
// that called the callback has returned, and the write completes.
struct ReleasingFromBlock {
    const zpsdk_dsp_interface* table;
    DspInterfaceHandle* session = nullptr;
    bool released = false;
};

ReleasingFromBlock* releasing = nullptr;

void freeWatchingTheSession(void* memory) {
    if (releasing != nullptr && memory == releasing->session && memory != nullptr) {
        releasing->session = nullptr;
    }
    std::free(memory);
}

constexpr zpsdk_allocator kWatchingTheSession{std::malloc, std::realloc, freeWatchingTheSession};

void releaseFromBlock(void* userData, DspInterfaceHandle* session, FingerprintBlock* block) {
    auto& watcher = *static_cast<ReleasingFromBlock*>(userData);
    watcher.table->free_block(block);
    if (!std::exchange(watcher.released, true)) {
        EXPECT_EQ(watcher.table->release_session(session), ZPSDK_SUCCESS);
        EXPECT_NE(watcher.session, nullptr) << "freed inside the callback";
    }
}

TEST(ASessionReleasedFromItsOwnBlockCallback, IsFreedOnceTheWriteHasReturned) {
    ASSERT_EQ(zpsdk_dsp_initialize(&own::kManager), ZPSDK_SUCCESS);
    ReleasingFromBlock watcher{own::table};
    ASSERT_EQ(
        own::table->create_pcm_session(ZPSDK_DSP_ID_QUOR_Q_3S_MQ, 11025, ZPSDK_DSP_FORMAT_SIGNED_16,
                                       1, 0, releaseFromBlock, &watcher, &watcher.session),
        ZPSDK_SUCCESS);
    releasing = &watcher;
    zpsdk_host_set_allocator(&kWatchingTheSession);
    const test::Bytes pcm = test::pcm16(test::noise(test::Seconds(10), 11025));
    std::uint8_t complete = 0;
    EXPECT_EQ(own::table->write_pcm(watcher.session, pcm.data(), pcm.size(), 0, &complete),
              ZPSDK_SUCCESS);
    zpsdk_host_set_allocator(nullptr);
    releasing = nullptr;
    EXPECT_TRUE(watcher.released) << "no block came during the write";
    EXPECT_EQ(watcher.session, nullptr) << "not freed after the write";
    EXPECT_EQ(zpsdk_dsp_shutdown(), ZPSDK_SUCCESS);
}

}  // namespace
