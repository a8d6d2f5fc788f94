/*
 * Drives the hash table, the pointer vector, the string map and the output buffer through their C
 * functions and compares result codes, order and releases. Values and items that a container lets
 * go reach a callback that appends them to the list `released`, which the tests share and read as
 * a record of how many were released and in what order. A test that wants to count from a certain
 * point clears the list there first. The fixture holds a `SupportLibrary`, without which tables,
 * vectors and string maps cannot be created.
 */
#include <gmock/gmock.h>

#include <numeric>
#include <string>
#include <vector>

#include "qelt/qelt_outbuffer.h"
#include "qelt/qelt_stringmap.h"
#include "qelt/qelt_vector.h"
#include "support/allocations.h"
#include "support/log_capture.h"
#include "support/session.h"

namespace zpsdk {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr ResultCode kBadArgument = 0x900d0001;
constexpr ResultCode kNotFound = 0x100d0003;

// Lives at namespace scope because the release callbacks capture nothing and have no other way to
// reach it.
std::vector<std::string> released;

class Containers : public testing::Test {
protected:
    // The list outlives each fixture, so what the previous test released would otherwise be
    // counted here.
    Containers() { released.clear(); }

    void makeTable(std::uint32_t flags) {
        qelt_hashtable_create(OutPtr(table), flags, [](const void* data, std::uint64_t size) {
            released.emplace_back(static_cast<const char*>(data), size);
        });
    }

    // Callers often pass temporaries that are gone when this returns, so later lookups work only
    // if the table holds its own copy of the bytes. The size leaves out the terminating NUL.
    ResultCode insert(const std::string& key, const std::string& value) {
        return qelt_hashtable_insert(table.get(), key.c_str(), value.data(), value.size(), true);
    }

    // Turns a missing entry into "-", so one string comparison covers both the code and the value.
    // `index` picks among several values under one key.
    std::string lookUp(const std::string& key, std::uint32_t index = 0) {
        const void* data = nullptr;
        std::uint64_t size = 0;
        return qelt_hashtable_lookup(table.get(), key.c_str(), index, &data, &size) == kNotFound
                   ? "-"
                   : std::string(static_cast<const char*>(data), size);
    }

    // Declared before the table and so destroyed after it: the table is deleted while the library
    // is still up.
    test::SupportLibrary library;
    HashTablePtr table;
};

TEST_F(Containers, TheFlagsDecideWhatASecondInsertDoes) {
    // `first` and `second` are what index 0 and index 1 give after the second insert.
    // `releasedAtOnce` counts the values let go by that insert alone, before the table is deleted.
    struct Case {
        std::uint32_t flags;
        ResultCode code;
        std::string first, second;
        std::size_t releasedAtOnce;
    };
    // With no flags "NAME" matches "Name", so "new" replaces "old", which is released at once. A
    // case-sensitive table takes "NAME" as another key, so "Name" still gives "old" and nothing is
    // released. A locked table replaces too but holds "old" back until it is deleted, unless
    // kHashNeverRetire is also set.
    for (const Case& each : std::initializer_list<Case>{
             {0, kOk, "new", "-", 1},
             {kHashCaseSensitive, kOk, "old", "-", 0},
             {kHashRefuseDuplicates, 0x900d0368, "old", "-", 0},
             {kHashSeveralValues, kOk, "old", "new", 0},
             {kContainerLocked, kOk, "new", "-", 0},
             {kContainerLocked | kHashNeverRetire, kOk, "new", "-", 1},
         }) {
        SCOPED_TRACE(each.flags);
        makeTable(each.flags);
        // Deleting the previous round's table released its values, which must not count in this
        // one.
        released.clear();
        insert("Name", "old");
        EXPECT_EQ(lookUp("Name"), "old");
        EXPECT_EQ(insert("NAME", "new"), each.code);
        EXPECT_EQ(lookUp("Name", 0), each.first);
        EXPECT_EQ(lookUp("Name", 1), each.second);
        EXPECT_EQ(released.size(), each.releasedAtOnce);
        table.reset();
        // A refused insert leaves only "old" to release. In the other cases both values have been
        // released once the table is gone, whether at the insert or at the end.
        EXPECT_EQ(released.size(), each.code == kOk ? 2 : 1);
    }
}

TEST_F(Containers, ATableGrowsRemovesAndReleasesInInsertionOrder) {
    makeTable(0);
    std::vector<std::string> kept;
    // Multiples of 7919 are all different, so no insert replaces an earlier one and the table has
    // to hold 1000 entries.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(insert(std::to_string(i * 7919), std::to_string(i)), kOk);
    }
    for (int i = 0; i < 1000; ++i) {
        const std::string key = std::to_string(i * 7919);
        if (i % 3 == 0) {
            ASSERT_EQ(qelt_hashtable_remove(table.get(), key.c_str()), kOk);
            // The second removal shows that the first took the entry out. Every third key goes,
            // 334 in all, which leaves 666 in `kept`.
            ASSERT_EQ(qelt_hashtable_remove(table.get(), key.c_str()), kNotFound);
        } else {
            kept.push_back(std::to_string(i));
            ASSERT_EQ(lookUp(key), kept.back());
        }
    }
    // Drops what the removals released, so that the list then holds just what the clear releases,
    // to be compared with `kept` in order of insertion.
    released.clear();
    qelt_hashtable_clear(table.get());
    EXPECT_EQ(released, kept);
    // This is the key of i = 1, which the loop kept and found, so only the clear can have taken it
    // away.
    EXPECT_EQ(lookUp("7919"), "-");
}

TEST_F(Containers, AnInsertWithoutMemoryChangesNothing) {
    makeTable(0);
    for (int i = 0; i < 40; ++i) {
        const std::string key = std::to_string(i);
        // The runs share one table and one key, so anything half inserted by a run that lacked
        // memory would show in this lookup or in the next run.
        test::failEachAllocation([&](const test::Allocations& watch) {
            const ResultCode code = insert(key, key);
            ASSERT_EQ(code, watch.hasFailed() ? 0x900d0002 : kOk);
            ASSERT_EQ(lookUp(key), code == kOk ? key : "-");
        });
        ASSERT_EQ(lookUp("0"), "0");
    }
    // An insert that fails must not hand its value to the release callback either.
    EXPECT_THAT(released, IsEmpty());
}

TEST_F(Containers, BadArgumentsGiveTheirCodesAndOnlyErrorsAreLogged) {
    makeTable(0);
    // 256 zeroed bytes that are none of the containers, so that the functions have readable memory
    // to check when they are given a wrong handle.
    std::array<std::uint64_t, 32> stranger{};
    auto* notAVector = reinterpret_cast<PtrVector*>(stranger.data());
    std::uint32_t count = 1;
    {
        // Of the two calls in this scope only the empty key leaves a line. The lookup in a null
        // table gives kNotFound, which is not logged at this level.
        const test::LogCapture log(ZPSDK_LOG_ERROR);
        EXPECT_EQ(qelt_hashtable_lookup(nullptr, "a", 0, nullptr, nullptr), kNotFound);
        EXPECT_EQ(insert("", "a"), kBadArgument);
        EXPECT_THAT(log.lines, ElementsAre("qelt_hashtable 1 900d0001 -"));
    }
    EXPECT_EQ(qelt_hashtable_insert(table.get(), "a", nullptr, 1, false), kBadArgument);
    EXPECT_EQ(qelt_hashtable_delete(reinterpret_cast<HashTable*>(stranger.data())), 0x900d0321);
    EXPECT_EQ(qelt_vector_add(notAVector, nullptr), 0x900d0320);
    EXPECT_EQ(qelt_vector_clear(notAVector), 0x900d0321);
    // `count` starts at 1, so the 0 below proves that the call wrote it for a null vector.
    EXPECT_EQ(qelt_vector_count(nullptr, &count), kOk);
    EXPECT_EQ(count, 0U);
    EXPECT_EQ(qelt_stringmap_insert(nullptr, "a", "b"), kBadArgument);
    EXPECT_EQ(qelt_outbuffer_delete(reinterpret_cast<OutBuffer*>(stranger.data())), 0x900d0320);
}

// Uses no fixture, so the library is down. The null out pointers do not change the answer: the
// three refusals all give 0x900d0007.
TEST(ContainersDown, OnlyTheOutputBufferCanBeMade) {
    OutBufferPtr buffer;
    EXPECT_EQ(qelt_hashtable_create(nullptr, 0, nullptr), 0x900d0007);
    EXPECT_EQ(qelt_vector_create(nullptr, 0, nullptr, nullptr), 0x900d0007);
    EXPECT_EQ(qelt_stringmap_create(nullptr, 0), 0x900d0007);
    EXPECT_EQ(qelt_outbuffer_create(OutPtr(buffer), 0, 1, 1, 1), kOk);
}

TEST_F(Containers, AVectorKeepsItsOrderOrSorts) {
    const ItemCompare byLetter = [](const void* a, const void* b) {
        return *static_cast<const char*>(a) - *static_cast<const char*>(b);
    };
    const ItemRelease release = [](void* item) {
        released.emplace_back(1, *static_cast<char*>(item));
    };
    // The sorted case keeps equal letters: the two i, n and r of the input all appear in the
    // result.
    for (const auto& [flags, expected] :
         {std::pair{0U, "fingerprints"}, {kVectorSorted | kContainerLocked, "efgiinnprrst"}}) {
        // The vector stores pointers to these letters, and the release callback reads through
        // them, so the string is declared first and outlives the vector.
        std::string letters = "fingerprints";
        PtrVectorPtr vector;
        qelt_vector_create(OutPtr(vector), flags, byLetter, release);
        for (char& letter : letters) {
            qelt_vector_add(vector.get(), &letter);
        }
        void* item = nullptr;
        EXPECT_EQ(qelt_vector_get_index(vector.get(), 11, &item), kOk);
        // Twelve items end at index 11. The failed call must leave `item` alone, since the next
        // line still reads the pointer found there.
        EXPECT_EQ(qelt_vector_get_index(vector.get(), 12, &item), 0x100d0361U);
        EXPECT_EQ(*static_cast<char*>(item), expected[11]);
        released.clear();
        vector.reset();
        EXPECT_EQ(std::accumulate(released.begin(), released.end(), std::string()), expected);
    }
}

TEST_F(Containers, AStringMapCopiesOrBorrowsItsValues) {
    for (const std::uint32_t flags : {0U, kStringMapBorrowValues}) {
        StringMapPtr map;
        qelt_stringmap_create(OutPtr(map), flags);
        // The literal fills all four chars, the last being the terminating NUL.
        std::array<char, 4> value{"abc"};
        const char* found = "";
        qelt_stringmap_insert(map.get(), "text", value.data());
        qelt_stringmap_insert(map.get(), "null", nullptr);
        EXPECT_EQ(qelt_stringmap_lookup(map.get(), "null", 0, &found), kOk);
        EXPECT_EQ(found, nullptr);
        // Overwrites the terminating NUL. A map that copied still gives "abc", while one that
        // borrowed now points at four chars with no end and answers 0x900d0360.
        value.back() = 'd';
        EXPECT_EQ(qelt_stringmap_lookup(map.get(), "TEXT", 0, &found),
                  flags == 0 ? kOk : 0x900d0360);
        EXPECT_STREQ(found, flags == 0 ? "abc" : nullptr);
        EXPECT_EQ(qelt_stringmap_remove(map.get(), "text"), kOk);
        EXPECT_EQ(qelt_stringmap_lookup(map.get(), "text", 0, nullptr), kNotFound);
    }
}

TEST(OutBuffer, DeliversWholeUnitsInOrderAndDropsTheLastFraction) {
    struct Case {
        std::uint64_t size, limit, unit;
        std::vector<std::size_t> writes, chunks;
    };
    struct Received {
        std::vector<std::size_t> chunks;
        test::Bytes bytes;
    };
    // Has no captures, so the place to record into arrives through `context`.
    const ChunkConsumer consumer = [](ByteSpan chunk, void* context) {
        auto& received = *static_cast<Received*>(context);
        received.chunks.push_back(chunk.size());
        received.bytes.insert(received.bytes.end(), chunk.begin(), chunk.end());
    };
    const test::Bytes data = test::pcm8(test::noise(test::Seconds{1}));
    // In the second case 10 bytes give a chunk of 8 and leave 2, which the next 2 complete to 4.
    // The single byte waits, then 3 of the 5000 complete it. Of the remaining 4997, 4096 go out as
    // the largest chunk allowed and 900 as whole units of 4, and the last byte is dropped.
    for (const Case& each : std::initializer_list<Case>{
             {4096, 4096, 64, {10000}, {4096, 4096, 1792}},
             {4, 4096, 4, {10, 2, 1, 5000}, {8, 4, 4, 4096, 900}},
             {100, 128, 64, {100, 28, 63}, {128}},
         }) {
        OutBufferPtr buffer;
        ASSERT_EQ(qelt_outbuffer_create(OutPtr(buffer), kContainerLocked, each.size, each.limit,
                                        each.unit),
                  kOk);
        Received received;
        ByteSpan rest = data;
        for (const std::size_t size : each.writes) {
            qelt_outbuffer_write(buffer.get(), rest.first(size), consumer, &received);
            rest = rest.subspan(size);
        }
        qelt_outbuffer_flush(buffer.get(), consumer, &received);
        EXPECT_EQ(received.chunks, each.chunks);
        // Compares with the start of the data only, as the dropped fraction is absent at the end.
        EXPECT_TRUE(std::equal(received.bytes.begin(), received.bytes.end(), data.begin()));
    }
    // The third case took this size and unit with a limit of 128. Here the limit is 100, too small
    // for the two units of 64 that 100 bytes need.
    OutBufferPtr refused;
    EXPECT_EQ(qelt_outbuffer_create(OutPtr(refused), 0, 100, 100, 64), kBadArgument);
}

}  // namespace
}  // namespace zpsdk
