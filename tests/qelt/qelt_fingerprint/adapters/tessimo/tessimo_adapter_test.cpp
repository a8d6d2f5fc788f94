/*
 * Follows the Tessimo query and reference algorithms from the first write to the finished text. A
 * stream yields at most one block, either in the write that completes it or at its end if it is
 * shorter. The query form returns the bare numbers, while the reference form wraps them in an XML
 * document that also describes streams without a fingerprint. The expected durations follow from
 * the frames named in that document: 32'768 samples each, 11'264 apart, at 11'025 Hz.
 */
#include "qelt/qelt_fingerprint/adapters/tessimo/tessimo_adapter.h"

#include <gmock/gmock.h>

#include <string>
#include <tuple>

#include "support/allocations.h"
#include "support/documents.h"
#include "support/session.h"

namespace zpsdk {
namespace {

using namespace test;

constexpr std::uint32_t kRate = 11025;
constexpr AudioFormat kMono{kRate, SampleFormat::signed16, 1};

Bytes sound(Seconds length) {
    return pcm16(noise(length, kRate));
}

// Joins each pair of bytes, low byte first, and takes it as unsigned: 0x2c 0x01 reads 44 + 256 =
// 300, and 0xff 0xff reads 65535. The length must be even, or the last step reads past the end.
std::string asText(const Bytes& block) {
    std::string text;
    for (std::size_t i = 0; i < block.size(); i += 2) {
        text += i == 0 ? "" : " ";
        text += std::to_string(block[i] + 256 * block[i + 1]);
    }
    return text;
}

// Everything after the opening XML declaration, with the times left out. Empty data stands for a
// document that has no DATA element.
std::string document(int offsetMs, int durationMs, const std::string& data) {
    return "<FINGERPRINT ALG=\"Tessimo\" VERSION=\"1.1\" BUILD=\"2.0.0\"><AUDIO>"
           "<CHANNELS>1</CHANNELS><SAMPLE_RATE>11025</SAMPLE_RATE><SAMPLE_SIZE>16</SAMPLE_SIZE>"
           "<OFFSET UNITS=\"ms\">" +
           std::to_string(offsetMs) + "</OFFSET><DURATION UNITS=\"ms\">" +
           std::to_string(durationMs) + "</DURATION></AUDIO>" + data +
           "<TM_CONFIG VERSION=\"1.0\"><SKIP_INITIAL_SILENCE>1</SKIP_INITIAL_SILENCE>"
           "<MIN_SIGNAL_WIDTH>128</MIN_SIGNAL_WIDTH><MIN_SIGNAL_HEIGHT>100</MIN_SIGNAL_HEIGHT>"
           "<SIGNAL_CLIP_THRESHOLD>1000</SIGNAL_CLIP_THRESHOLD>"
           "<HIST_EQ_BIN_COUNT>256</HIST_EQ_BIN_COUNT><SAMPLE_RATE>11025</SAMPLE_RATE>"
           "<LOG2_FRAME_SAMPLES>15</LOG2_FRAME_SAMPLES><HALF_DCT_MODE>1</HALF_DCT_MODE>"
           "<FREQ_BAND_LIST>0 99.8 99.8 200 200 299.8 299.8 400 400 510 510 630 630 769.9 769.9 "
           "920 920 1080 1080 1269.8 1269.8 1480 1480 1719.8 1719.8 2000 2000 2320 2320 2700"
           "</FREQ_BAND_LIST><FRAME_SAMPLE_OFFSET>11264</FRAME_SAMPLE_OFFSET>"
           "<FRAME_COUNT>12</FRAME_COUNT><FRAME_OFFSET>0</FRAME_OFFSET>"
           "<TRAD_SCALING_FACTOR>32768</TRAD_SCALING_FACTOR></TM_CONFIG></FINGERPRINT>";
}

TEST(TessimoAdapter, TheWriteThatCompletesTheStreamEmitsItsOnlyBlock) {
    Session session(kTessimoQueryAlgorithm, kCdMono);
    ASSERT_EQ(session.write(pcm16(joined({silence(1s), music(14s)}))), kOk);
    EXPECT_FALSE(session.complete);
    EXPECT_TRUE(session.blocks.empty());

    // Twelve frames span 32'768 + 11 * 11'264 = 156'672 samples, or 14.21 s. Counted from the end
    // of the silence at about 1 s, they need some 15.2 s of audio: the first 15 s fall just short
    // and this second completes them.
    ASSERT_EQ(session.write(pcm16(music(1s))), kOk);
    EXPECT_TRUE(session.complete);
    ASSERT_EQ(session.blocks.size(), 1U);
    EXPECT_EQ(session.blocks[0]->timing.durationUs, 14'210'000U);
    EXPECT_NEAR(session.blocks[0]->timing.timestampUs, 997'000, 4'000);
    EXPECT_EQ(session.data(0).size(), 60U);

    // Once complete, the stream still reports the jump but keeps its block, as the text retrieved
    // below shows.
    EXPECT_EQ(session.write(pcm16(noise(15s)), 99'000'000), kDiscontinuity);
    EXPECT_TRUE(session.complete);
    EXPECT_EQ(session.end(), kOk);
    EXPECT_EQ(session.endFlags, 0U);
    ASSERT_EQ(session.retrieve(), kOk);
    EXPECT_EQ(session.text, asText(session.data(0)));
}

TEST(TessimoAdapter, AShortStreamGivesOneBlockAtItsEndAndTheReferenceDocument) {
    Session session(kTessimoReferenceAlgorithm, kMono);
    session.write(sound(5s));
    EXPECT_TRUE(session.blocks.empty());
    for (int ends = 0; ends < 2; ++ends) {
        EXPECT_EQ(session.end(), kOk);
        // 5 s hold two frames, which end after 3993 ms; a third would need 5.02 s. Ending again
        // repeats the flag without a second block, and the long write that follows adds none
        // either.
        EXPECT_EQ(session.endFlags, kEndedShort);
    }
    session.write(sound(15s));
    ASSERT_EQ(session.blocks.size(), 1U);

    ASSERT_EQ(session.retrieve(), kOk);
    const std::string data =
        R"(<DATA TYPE="SIGNED_INT_16" COUNT="0" ENCODING="ASCII" SEPARATOR=" ">)" +
        asText(session.data(0)) + "</DATA>";
    EXPECT_THAT(session.text, testing::StartsWith("<?xml"));
    EXPECT_THAT(withoutTimes(session.text), testing::EndsWith(document(0, 3993, data)));
}

TEST(TessimoAdapter, AStreamWithoutAFingerprintSaysWhetherItWasSilent) {
    const Signal click = joined({noise(0.01s, kRate), silence(5s, kRate)});
    // Silence is skipped as a whole, so the offset is 3000 and nothing is left to measure. The
    // click stops the skipping at 0 and two frames fit, yet the stream still counts as silent. 3 s
    // of noise hold one frame of 2972 ms, which gives no fingerprint but is not called silent.
    for (const auto& [pcm, flags, offsetMs, durationMs] :
         {std::tuple{pcm16(silence(3s, kRate)), kEndedSilent, 3000, 0},
          {pcm16(click), kEndedSilent, 0, 3993},
          {sound(3s), 0, 0, 2972}}) {
        Session query(kTessimoQueryAlgorithm, kMono);
        query.write(pcm);
        EXPECT_EQ(query.end(), kOk);
        EXPECT_EQ(query.endFlags, flags);
        EXPECT_EQ(query.retrieve(), kInvalidArgument);

        Session reference(kTessimoReferenceAlgorithm, kMono);
        reference.write(pcm);
        reference.end();
        ASSERT_EQ(reference.retrieve(), kOk);
        EXPECT_THAT(withoutTimes(reference.text),
                    testing::EndsWith(document(offsetMs, durationMs, "")));
    }
}

TEST(TessimoAdapter, ADiscontinuityForgetsTheAudioBeforeIt) {
    const Bytes pcm = pcm16(music(5s));
    Session fresh(kTessimoQueryAlgorithm, kCdMono);
    fresh.write(pcm);
    fresh.end();

    Session jumped(kTessimoQueryAlgorithm, kCdMono);
    jumped.write(pcm16(joined({silence(1s), noise(6s)})));
    EXPECT_EQ(jumped.write(pcm, 60'000'000), kDiscontinuity);
    jumped.end();
    ASSERT_EQ(jumped.blocks.size(), 1U);
    EXPECT_EQ(jumped.data(0), fresh.data(0));
    // The time is counted from the jump: neither the 7 s written before it nor the 60 s passed to
    // the write appear in it.
    EXPECT_EQ(jumped.blocks[0]->timing.timestampUs, fresh.blocks[0]->timing.timestampUs);
}

TEST(TessimoAdapter, AnswersItsKeysAndRefusesOtherFormats) {
    Session session(kTessimoQueryAlgorithm, AudioFormat{96000, SampleFormat::float32, 6});
    EXPECT_EQ(session.info(kMinBlocksKey), "1");
    EXPECT_EQ(session.info(kMaxBlocksKey), "1");
    EXPECT_EQ(session.info("other"), "0x9018000b");

    for (const AudioFormat& audio : {AudioFormat{8000, SampleFormat::aLaw, 1},
                                     {8000, SampleFormat::muLaw, 1},
                                     {8000, SampleFormat::signed16, 0},
                                     {1, SampleFormat::signed16, 1}}) {
        EXPECT_EQ(Session(kTessimoQueryAlgorithm, audio).opened, kInvalidArgument);
    }
}

// The body runs with one allocation after another failing. Each run must either match the
// undisturbed block or report the lack of memory, and after a failed write the end must still
// succeed and leave one block.
TEST(TessimoAdapter, LackOfMemoryIsReportedOrChangesNothing) {
    const Bytes pcm = sound(15s);
    Session undisturbed(kTessimoQueryAlgorithm, kMono);
    undisturbed.write(pcm);

    failEachAllocation([&](const Allocations& /*watch*/) {
        Session session(kTessimoQueryAlgorithm, kMono);
        const ResultCode code = session.opened == kOk ? session.write(pcm) : session.opened;
        // From here on the test's own allocations are exempt, so that the checks themselves cannot
        // be made to fail.
        const Unwatched unwatched;
        if (code == kOk) {
            EXPECT_EQ(session.data(0), undisturbed.data(0));
            return;
        }
        // Only the low 16 bits are compared, so the upper half of the code may differ from that of
        // kOutOfMemory.
        EXPECT_EQ(code & 0xffff, kOutOfMemory & 0xffff);
        if (session.opened == kOk) {
            EXPECT_EQ(session.end(), kOk);
            EXPECT_EQ(session.blocks.size(), 1U);
        }
    });
}

}  // namespace
}  // namespace zpsdk
