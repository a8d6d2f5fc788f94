/*
 * Exercises the TVR5 adapter through whole sessions. Audio is gathered silently, the end of the
 * stream emits the single block, and the document is built from it afterwards. Duration and
 * records are kept apart: a jump in time discards the records but not the time already counted.
 */
#include "qelt/qelt_fingerprint/adapters/tvr5/tvr5_adapter.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>

#include "support/allocations.h"
#include "support/documents.h"
#include "support/session.h"

namespace zpsdk {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr AudioFormat kMono{11025, SampleFormat::signed16, 1};

TEST(Tvr5Adapter, AMinuteIsOneBlockOf79RecordsHoweverOftenItEnds) {
    Session session(kTvr5Algorithm, kMono);
    EXPECT_EQ(session.write(pcm16(noise(60s, 11025))), kOk);
    EXPECT_TRUE(session.blocks.empty());
    EXPECT_EQ(session.end(), kOk);
    EXPECT_EQ(session.end(), kOk);
    ASSERT_EQ(session.blocks.size(), 1);
    ASSERT_EQ(session.retrieve(), kOk);

    EXPECT_THAT(session.text, HasSubstr(R"(<FINGERPRINT ALG="TVR5" VERSION="3.1" BUILD="2.00">)"));
    // 25'280 bytes are 79 records of 320 bytes.
    EXPECT_THAT(session.text, HasSubstr(R"(<DATA TYPE="BINARY" COUNT="25280" ENCODING="Base64">)"));
    EXPECT_THAT(elementTexts(session.text, "DURATION"), ElementsAre("60000"));
    EXPECT_EQ(decodeBase64(elementTexts(session.text, "DATA").at(0)), session.data(0));
}

TEST(Tvr5Adapter, TooLittleAudioGivesADocumentWithoutData) {
    Session session(kTvr5Algorithm, kMono);
    // These are 16'384 samples, or 1.486 s, which the document gives as 1000 ms, in whole seconds
    // rounded down.
    session.write(Bytes(2 * 16'384));
    EXPECT_EQ(session.end(), kOk);
    ASSERT_EQ(session.retrieve(), kOk);
    EXPECT_THAT(elementTexts(session.text, "DURATION"), ElementsAre("1000"));
    EXPECT_THAT(elementTexts(session.text, "DATA"), ElementsAre());
}

TEST(Tvr5Adapter, RefusesOtherFormats) {
    // The coding is judged before the rate: 8000 Hz is an invalid argument with 16-bit samples,
    // but with A-law the answer is kUnsupported.
    for (const auto& [audio, code] : {
             std::pair{AudioFormat{44100, SampleFormat::unsigned8, 1}, kInvalidArgument},
             {{44100, SampleFormat::float32, 1}, kInvalidArgument},
             {{8000, SampleFormat::signed16, 1}, kInvalidArgument},
             {{44100, SampleFormat::signed16, 0}, kInvalidArgument},
             {{8000, SampleFormat::aLaw, 1}, kUnsupported},
             {{44100, SampleFormat::muLaw, 1}, kUnsupported},
         }) {
        EXPECT_EQ(Session(kTvr5Algorithm, audio).opened, code);
    }
}

TEST(Tvr5Adapter, AJumpInTimeDropsTheRecordsButNotTheDuration) {
    const Bytes pcm = pcm16(music(6s, 11025));
    Session fresh(kTvr5Algorithm, kMono);
    fresh.write(pcm);
    fresh.end();

    Session session(kTvr5Algorithm, kMono);
    session.write(pcm16(noise(5s, 11025)));
    EXPECT_EQ(session.write(pcm, 90'000'000), kDiscontinuity);
    session.end();
    EXPECT_EQ(session.data(0), fresh.data(0));
    // 5 s before the jump and 6 s after it, although the data matches a session that heard only
    // the 6 s.
    EXPECT_EQ(session.blocks[0]->timing.durationUs, 11'000'000);
}

TEST(Tvr5Adapter, ReportsEveryAllocationThatFails) {
    const SupportLibrary library;
    const Bytes pcm = pcm16(noise(6s, 11025));
    const std::int64_t failed = failEachAllocation([&](const Allocations& watch) {
        {
            Session session(kTvr5Algorithm, kMono);
            // Steps that are not reached stay kOk. An out-of-memory code must appear exactly when
            // an allocation has failed, so a swallowed failure and a false alarm both break the
            // test.
            std::array codes{session.opened, kOk, kOk};
            if (session.opened == kOk) {
                codes[1] = session.write(pcm);
                codes[2] = session.end();
            }
            const Unwatched unwatched;
            EXPECT_EQ(
                std::ranges::any_of(
                    codes, [](ResultCode code) { return reasonOf(code) == Reason::outOfMemory; }),
                watch.hasFailed())
                << watch.failing;
        }
        // Checked outside the inner block, because the session has to be destroyed before its
        // memory can count as released.
        EXPECT_EQ(watch.liveBytes, 0) << watch.failing;
    });
    // Guards against a run in which hardly any allocation was made to fail and the checks above
    // proved nothing.
    EXPECT_GT(failed, 10);
}

}  // namespace
}  // namespace zpsdk
