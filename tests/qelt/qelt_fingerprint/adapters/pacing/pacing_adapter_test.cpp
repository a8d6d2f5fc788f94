/*
 * Pins down when the pacing algorithms emit blocks and which formats they accept. One test is
 * driven by the number of bytes written, another by the number of frame writes. A session gathers
 * the blocks it is given, and their timestamps and first-block flags are then compared as one
 * list. A refused format shows in the result of opening the session, before anything is written.
 */
#include "qelt/qelt_fingerprint/adapters/pacing/pacing_adapter.h"

#include <gmock/gmock.h>

#include "support/session.h"

namespace zpsdk {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::Pair;

// The timestamp and the first-block flag of each.
std::vector<std::pair<std::uint64_t, bool>> placesOf(const Session& session) {
    std::vector<std::pair<std::uint64_t, bool>> places;
    for (const BlockPtr& block : session.blocks) {
        places.emplace_back(block->timing.timestampUs, block->timing.first);
    }
    return places;
}

TEST(Pacing, TheTestAlgorithmEmitsABlockEvery100000Bytes) {
    Session session(kTestAlgorithm, kCdStereo);
    session.write(Bytes(99'999));
    EXPECT_TRUE(session.blocks.empty());
    // The total is now 250'000 bytes and has passed both 100'000 and 200'000, so this single write
    // yields two blocks.
    session.write(Bytes(150'001));
    EXPECT_THAT(placesOf(session), ElementsAre(Pair(0, true), Pair(3'010'000, false)));
    EXPECT_EQ(session.data(1), Bytes(256));
    EXPECT_EQ(session.blocks[1]->timing.durationUs, 3'010'000U);
}

TEST(Pacing, AJumpRestartsTheCountOfFrameWrites) {
    for (const AlgorithmInterface* record : {&kTestAlgorithm, &kKelbrandAlgorithm}) {
        Session session(*record, FrameFormat{SampleFormat::signed16, FrameKind::first});
        for (int write = 1; write <= 100; ++write) {
            qelt_fingerprint_write_frames(session.get(), {"x", 1, 1}, write == 71 ? 1 : 0, nullptr);
            // Blocks come at writes 30 and 60. Write 71 carries the flag and is itself the first
            // of a new count, so the third block comes at write 100 (71 to 100 are 30 writes) and
            // not at write 90.
            ASSERT_EQ(session.blocks.size(), write < 100 ? std::min(write / 30, 2) : 3) << write;
        }
        EXPECT_THAT(placesOf(session),
                    ElementsAre(Pair(0, true), Pair(3'010'000, false), Pair(0, true)));
    }
}

TEST(Pacing, OtherFormatsAreRefused) {
    for (const AudioFormat& audio : {AudioFormat{96000, SampleFormat::signed16, 1},
                                     {44100, SampleFormat::float32, 1},
                                     {44100, SampleFormat::signed16, 3}}) {
        EXPECT_EQ(Session(kTestAlgorithm, audio).opened, 0x90180001);
    }
    for (const FrameFormat& frames : {FrameFormat{SampleFormat::float32, FrameKind::first},
                                      {SampleFormat::signed16, FrameKind::unknown}}) {
        EXPECT_EQ(Session(kKelbrandAlgorithm, frames).opened, 0x90180001);
    }
    EXPECT_EQ(Session(kKelbrandAlgorithm, kCdMono).opened, 0x9018000b);
}

}  // namespace
}  // namespace zpsdk
