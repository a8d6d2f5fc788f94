#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "qelt/qelt_memory.h"
#include "zpsdk/host.h"

namespace zpsdk {
namespace {

using testing::Each;
using testing::IsEmpty;
using testing::UnorderedElementsAreArray;

// What the host's allocator was asked: the size of each block, the blocks it gave, and those freed.
std::vector<std::size_t> sizes;
std::vector<void*> given;
std::vector<void*> freed;

constexpr zpsdk_allocator kWatching{
    .allocate =
        [](std::size_t size) {
            sizes.push_back(size);
            return given.emplace_back(std::malloc(size));
        },
    .reallocate = std::realloc,
    .deallocate =
        [](void* memory) {
            freed.push_back(memory);
            std::free(memory);
        },
};

class Reserve : public testing::Test {
protected:
    Reserve() {
        sizes.clear();
        given.clear();
        freed.clear();
        zpsdk_host_set_allocator(&kWatching);
    }
    ~Reserve() override { zpsdk_host_set_allocator(nullptr); }

    // What a stretch of `reserve` gives for each of `asked`, where the host must be asked nothing.
    static std::vector<void*> stretch(MemoryReserve& reserve,
                                      const std::vector<std::size_t>& asked) {
        const std::size_t before = sizes.size();
        std::vector<void*> blocks(asked.size());
        reserve.enter();
        std::ranges::transform(asked, blocks.begin(),
                               [](std::size_t size) { return hostAllocate(size); });
        reserve.leave();
        EXPECT_EQ(sizes.size(), before) << "the host was asked inside the stretch";
        return blocks;
    }
};

TEST_F(Reserve, EveryBlockHasRoomForAPointer) {
    for (const std::uint64_t size : {0U, 1U, 7U}) {
        hostFree(hostAllocate(size));
        void* memory = hostReallocate(nullptr, size);
        hostFree(hostReallocate(memory, size));
    }
    EXPECT_THAT(sizes, Each(sizeof(void*)));
}

// Each block that a stretch got and freed reaches the host once, when the reserve ends, with those
// that it left.
TEST_F(Reserve, WhatAStretchFreesIsFreedAfterIt) {
    {
        MemoryReserve reserve(true);
        reserve.enter();
        for (const std::uint64_t size : {16U, 1U, 16U}) {
            hostFree(hostAllocate(size));
        }
        reserve.leave();
        EXPECT_THAT(freed, IsEmpty());
    }
    EXPECT_THAT(freed, UnorderedElementsAreArray(given));
}

// A block that the stretch got from no place is one of the host's, and there are no more than the
// reserve holds.
TEST_F(Reserve, AStretchLongerThanTheReserveGetsNothingPastIt) {
    MemoryReserve reserve(true);
    const std::vector<void*> blocks =
        stretch(reserve, std::vector<std::size_t>(MemoryReserve::kBlocks + 2, 8));
    for (void* block : blocks) {
        EXPECT_TRUE(block == nullptr || std::ranges::count(given, block) == 1);
    }
    EXPECT_EQ(blocks.back(), nullptr);
    std::ranges::for_each(blocks, hostFree);
}

// An allocation that is too large for its own place's block takes one that another place left.
TEST_F(Reserve, AnAllocationTakesAnyBlockThatFitsWhereItsOwnDoesNot) {
    constexpr std::size_t kLarge = 1 << 20;
    {
        MemoryReserve planning(true);
        stretch(planning, {kLarge});
    }
    MemoryReserve reserve(true);
    // The first place's block is left, since nothing fits an allocation that large.
    const std::vector<void*> blocks = stretch(reserve, {kLarge * 4, 8, kLarge});
    EXPECT_EQ(blocks[0], nullptr);
    EXPECT_NE(blocks[1], nullptr);
    EXPECT_NE(blocks[2], nullptr);
    std::ranges::for_each(blocks, hostFree);
}

}  // namespace
}  // namespace zpsdk
