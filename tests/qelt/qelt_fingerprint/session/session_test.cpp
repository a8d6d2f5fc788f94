#include "support/session.h"

#include <gmock/gmock.h>

#include "qelt/qelt_fingerprint/session/document.h"
#include "qelt/qelt_string.h"
#include "support/log_capture.h"

namespace zpsdk {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::Pair;

// An algorithm that writes down what the framework does with it.
struct Probe {
    // Handed out for any get_info key. Null means the algorithm asks for no fixed hop.
    const char* hopSize = nullptr;
    // Results by chunk number, counted from 0. Chunks beyond the end of the list succeed.
    std::vector<ResultCode> writeResults;
    ResultCode discontinuityResult = kOk;

    std::vector<std::pair<std::size_t, std::uint64_t>> chunks;  // size and timestamp
    int discontinuities = 0;
    int ends = 0;
    int destroyed = 0;
} probe;

ResultCode noteChunk(std::size_t size, std::uint64_t timestampUs) {
    // Taken before the chunk is added, so the first chunk gets result 0.
    const std::size_t index = probe.chunks.size();
    probe.chunks.emplace_back(size, timestampUs);
    return index < probe.writeResults.size() ? probe.writeResults[index] : kOk;
}

ResultCode count(int& calls, ResultCode result = kOk) {
    ++calls;
    return result;
}

// The last two entries are the framework's own writers, so documents come from real code. The 4 is
// the size of an item, by which a block's COUNT is worked out: 8 bytes give 2, and 3 bytes give 0.
constexpr AlgorithmInterface kProbe{
    .id = 20,
    .get_name = [] { return "probe"; },
    .get_version = [] { return "1.2"; },
    .get_build = [] { return "3"; },
    .create = [](auto&, auto, auto) { return kOk; },
    .create_frames = [](auto&, auto) { return kOk; },
    .destroy = [](auto) { return count(probe.destroyed); },
    .discontinuity = [](auto) { return count(probe.discontinuities, probe.discontinuityResult); },
    .write_pcm = [](auto, auto data, auto stamp, bool&) { return noteChunk(data.size(), stamp); },
    .write_frames = [](auto, auto&, auto stamp, bool&) { return noteChunk(0, stamp); },
    .end_of_write = [](auto, auto&) { return count(probe.ends); },
    .get_info =
        [](auto, auto, const char*& text) {
            text = probe.hopSize;
            return kOk;
        },
    .get_data_info =
        [](auto, auto key, HostText& text) {
            text = qelt_string_dup(key);
            return kOk;
        },
    .build_output = fingerprint_write_query_xml,
    .write_block_xml = [](auto block,
                          XmlPtr& out) { return fingerprint_write_fp_block_xml(block, out, 4); },
};

// One byte is one millisecond.
constexpr AudioFormat kSlowAudio{1000, SampleFormat::unsigned8, 1};

class Framework : public testing::Test {
protected:
    Framework() { probe = {}; }
};

TEST_F(Framework, ChunksAreWholeFramesAndAtMost1024) {
    Session session(kProbe, kCdStereo);
    session.write(Bytes(10));
    // A frame has 4 bytes, so the first write passes on 8 and holds back 2. These make a chunk of
    // 4 with the next 2 bytes, then 8400 bytes follow as 4096 + 4096 + 208, and the odd last byte
    // is dropped. All carry the start of the write that completed them: 10 bytes at 176400 a
    // second are 56 us.
    session.write(Bytes(2 + 4 * 2100 + 1));
    session.end();
    EXPECT_THAT(probe.chunks, ElementsAre(Pair(8, 0), Pair(4, 56), Pair(4096, 56), Pair(4096, 56),
                                          Pair(208, 56)));
}

TEST_F(Framework, AHopSizeFixesTheChunksAndMustBeWholeFrames) {
    probe.hopSize = "4096";
    Session session(kProbe, kCdMono);
    session.writeInPieces(Bytes(9001), 3000);
    session.end();
    // The first chunk is completed by the write that starts at byte 3000, which is 34013 us at
    // 88200 bytes a second, and the second by the one at byte 6000. The end passes on 808 of the
    // 809 bytes left, with stamp 0.
    EXPECT_THAT(probe.chunks, ElementsAre(Pair(4096, 34013), Pair(4096, 68027), Pair(808, 0)));

    probe.hopSize = "4095";
    EXPECT_EQ(Session(kProbe, kCdMono).opened, 0x900d0001);
    // The first session is still open, so this one call comes from the refused session, whose
    // algorithm had already been created.
    EXPECT_EQ(probe.destroyed, 1);
}

TEST_F(Framework, AudioWithoutBytesPerSecondIsRefused) {
    for (const AudioFormat& audio : {AudioFormat{0, SampleFormat::signed16, 1},
                                     {8000, SampleFormat::unknown, 1},
                                     {8000, SampleFormat::signed16, 0}}) {
        EXPECT_EQ(Session(kProbe, audio).opened, 0x90180001);
    }
}

TEST_F(Framework, ThePositionGoesOnFromTheFirstTimestampAndFromEachJump) {
    struct Step {
        std::uint64_t timestampUs, stampUs;
        ResultCode code;
    };
    Session session(kProbe, kSlowAudio);
    // A timestamp of 0 means that none is given. The third step is exactly 100 ms off the expected
    // 9 s: it is passed on but does not move the position, so the fourth, against 10 s, is 100'001
    // us off and counts as a jump. From a jump the position starts anew, backwards too, and the
    // audio is still delivered.
    for (const Step& step : {Step{7'000'000, 7'000'000, kOk},
                             {0, 8'000'000, kOk},
                             {9'100'000, 9'100'000, kOk},
                             {10'100'001, 10'100'001, 0x10180440},
                             {11'100'001, 11'100'001, kOk},
                             {5, 5, 0x10180440},
                             {0, 1'000'005, kOk}}) {
        EXPECT_EQ(session.write(Bytes(1000), step.timestampUs), step.code) << step.stampUs;
        EXPECT_EQ(probe.chunks.back().second, step.stampUs);
    }
    EXPECT_EQ(probe.discontinuities, 2);

    // When the algorithm fails to take the jump, the write fails and its audio is not delivered,
    // so the number of chunks stays at 7.
    probe.discontinuityResult = kEngineFailed;
    EXPECT_EQ(session.write(Bytes(1000), 1), kEngineFailed);
    EXPECT_EQ(probe.chunks.size(), 7U);
}

TEST_F(Framework, EachFrameWriteIsATenthOfASecond) {
    Session session(kProbe, FrameFormat{});
    const auto write = [&](std::uint64_t timestampUs, std::uint32_t rows = 1) {
        return qelt_fingerprint_write_frames(session.get(), {"x", rows, 1}, timestampUs, nullptr);
    };
    EXPECT_EQ(write(0), kOk);
    EXPECT_EQ(write(0), kOk);
    // 200'000 was expected, so this is one microsecond more than is tolerated. The frame is
    // delivered all the same, and the next follows 100'000 later.
    EXPECT_EQ(write(300'001), 0x10180440U);
    EXPECT_EQ(write(0), kOk);
    // Without rows the write is refused and no chunk is noted.
    EXPECT_EQ(write(0, 0), 0x90180001);
    EXPECT_THAT(probe.chunks,
                ElementsAre(Pair(0, 0), Pair(0, 100'000), Pair(0, 300'001), Pair(0, 400'001)));
}

TEST_F(Framework, TheFirstFailingChunkFailsTheWriteOrTheEnd) {
    probe.hopSize = "100";
    probe.writeResults = {kOk, kOutOfMemory, kEngineFailed, kOk, kInvalidState};
    Session session(kProbe, kSlowAudio);
    // The write makes four chunks and goes on after the failure in the second. It reports the
    // first error, not the later one. The 50 bytes left meet the fifth result at the end, and then
    // end_of_write is not called.
    EXPECT_EQ(session.write(Bytes(450)), kOutOfMemory);
    EXPECT_EQ(session.end(), kInvalidState);
    EXPECT_EQ(probe.ends, 0);
}

TEST_F(Framework, BlocksAreNumberedAndBecomeTheQueryDocument) {
    Session session(kProbe, kCdMono);
    EXPECT_EQ(session.retrieve(), 0x90180001);
    // The span over the literal takes in its closing zero, which makes 8 bytes.
    fingerprint_emit_block(session.get(), bytesOf(std::span("abcdefg")), {});
    fingerprint_emit_block(session.get(), HostBytes(5, 0xff), {});
    fingerprint_emit_block(session.get(), HostBytes(3), {});
    // With the middle block gone, ORDINAL counts the blocks that remain, while IDENT keeps the
    // number given on emission.
    session.blocks.erase(session.blocks.begin() + 1);
    ASSERT_EQ(session.retrieve(), kOk);
    EXPECT_EQ(session.text,
              R"(<?xml version="1.0" encoding="UTF-8" ?><ZPFPX_FP_QUERY VERSION="1.0">)"
              R"(<ALGORITHM><NAME>probe</NAME><VERSION>1.2</VERSION></ALGORITHM>)"
              R"(<FP_BLOCKS COUNT="2">)"
              R"(<FP_BLOCK TYPE="BINARY" ENCODING="BASE64" COUNT="2" ORDINAL="1" IDENT="1">)"
              R"(YWJjZGVmZwA=</FP_BLOCK>)"
              R"(<FP_BLOCK TYPE="BINARY" ENCODING="BASE64" COUNT="0" ORDINAL="2" IDENT="3">)"
              R"(AAAA</FP_BLOCK></FP_BLOCKS></ZPFPX_FP_QUERY>)");
}

TEST_F(Framework, ABlocksAnswersStayValidWhenItIsAskedAgain) {
    Session session(kProbe, kCdMono);
    fingerprint_emit_block(session.get(), HostBytes(1), {});
    FingerprintBlock* block = session.blocks.at(0).get();
    const char* first = nullptr;
    const char* again = nullptr;
    qelt_fingerprint_block_data_info(block, "one", &first);
    EXPECT_EQ(dataInfo(*block, "two"), "two");
    qelt_fingerprint_block_data_info(block, "one", &again);
    // The pointer itself must be the same, so the block has to keep each answer under its key.
    EXPECT_EQ(first, again);
    EXPECT_STREQ(first, "one");
}

TEST_F(Framework, TheFingerprintDocumentLeavesOutWhatIsZero) {
    const Session session(kProbe, kCdMono);
    const LogCapture log(ZPSDK_LOG_TRACE);
    XmlPtr root;
    ASSERT_EQ(fingerprint_create_document_xml(session.get(), root, 12, 0), kOk);
    EXPECT_THAT(log.lines, ElementsAre("qelt_fingerprint 8 350000 "
                                       "CNT|     12000|feature processing ALG3|0|0x00000000|"));
    // With 0 channels no element for them is written, but an offset of 0 is.
    ASSERT_EQ(fingerprint_add_audio_xml({44100, SampleFormat::signed16, 0}, 0, 1000, *root), kOk);
    EXPECT_STREQ(renderDocument(*root, false).get(),
                 R"(<FINGERPRINT ALG="probe" VERSION="1.2" BUILD="3">)"
                 R"(<COMP_TIME UNITS="ms">12</COMP_TIME><AUDIO><SAMPLE_RATE>44100</SAMPLE_RATE>)"
                 R"(<SAMPLE_SIZE>16</SAMPLE_SIZE><OFFSET UNITS="ms">0</OFFSET>)"
                 R"(<DURATION UNITS="ms">1000</DURATION></AUDIO></FINGERPRINT>)");
}

TEST(AudioFormat, DurationsStayExactOnVeryLongStreams) {
    constexpr std::uint64_t kTenYears = 10ULL * 365 * 86400;
    // The stream has about 5.6e13 bytes. Multiplied by 1'000'000 before the division, that would
    // overflow 64 bits, which end near 1.8e19. The 88200 bytes are the extra half second.
    EXPECT_EQ(kCdStereo.durationUs(kTenYears * 176400 + 88200), kTenYears * 1'000'000 + 500'000);
}

}  // namespace
}  // namespace zpsdk
