/*
 * Compares the QUOR adapters with the engine itself: the same audio goes through a session and
 * through a directly configured RecordingEngine, and the words must agree once the thinning or
 * coding of the algorithm is allowed for. A session is written, ended and then asked for its
 * document, in that order, because the element helpers read the text that the retrieval leaves
 * behind. Other tests cover jumps in time, refused formats, audio that is too short and
 * allocations that fail. The clip and the telephone format are shared by many of them.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <string>

#include "qelt/qelt_fingerprint/adapters/quor/matcher_adapter.h"
#include "qelt/qelt_fingerprint/adapters/quor/micro_adapter.h"
#include "qelt/qelt_fingerprint/adapters/quor/query_adapter.h"
#include "qelt/qelt_fingerprint/adapters/quor/reference_adapter.h"
#include "support/allocations.h"
#include "support/documents.h"
#include "support/quor_streams.h"
#include "support/session.h"

namespace zpsdk {
namespace {

using namespace quor;
using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr AudioFormat kTelephone{8000, SampleFormat::signed16, 1};
// 8000 samples of two bytes in one channel.
constexpr std::size_t kBytesPerSecond = 16'000;

// One algorithm of each kind, and the code with which it refuses audio.
constexpr std::array<std::pair<const AlgorithmInterface*, ResultCode>, 7> kKinds{{
    {&kQuorShortLqAlgorithm, 0x90180001},
    {&kQuorMqAlgorithm, 0x90180001},
    {&kQuorReferenceAlgorithm, 0x90180001},
    {&kQuorGeneratorAlgorithm, 0x90180001},
    {&kQuorMatchMagicAlgorithm, 0x90180001},
    {&kMicroQuorAlgorithm, 0x9018000b},
    {&kNanoQuorAlgorithm, 0x9018000b},
}};

// Seven seconds, of which the first half second is silent.
const Bytes& clip() {
    // Built on the first call and kept for the whole run, so spans of it stay valid. The 52'000
    // samples of tune last 6.5 s, and the 8000 zero bytes put before them are 4000 samples, or 0.5
    // s.
    static const Bytes bytes = [] {
        Bytes tune = integerTune(52'000);
        tune.insert(tune.begin(), kBytesPerSecond / 2, 0);
        return tune;
    }();
    return bytes;
}

// The words the engine gives for the clip when no adapter is involved. The expectations differ
// only in silence fill, block mode and silence option, while the noise set is fixed here.
Words engineWords(SilenceFill fill, BlockMode mode = BlockMode::ms3000,
                  SilenceOption option = SilenceOption::lowThreshold) {
    QuorEngineConfig config = kTelephoneEngine;
    config.block_mode = mode;
    config.silence_fill = fill;
    config.silence_option = option;
    config.noise_start = &kNoiseSetB;
    return RecordingEngine(config, clip()).words;
}

// A session that has taken all its audio and been ended before the test body sees it. The pieces
// of 3001 bytes are odd on purpose: every second one starts in the middle of a two-byte sample, so
// the adapter has to carry the odd byte over. The checks are EXPECT because ASSERT returns from
// its function, which a constructor does not allow.
struct EndedSession : Session {
    explicit EndedSession(const AlgorithmInterface& record, ByteSpan audio = clip())
        : Session(record, kTelephone) {
        EXPECT_EQ(writeInPieces(audio, 3001), kOk);
        EXPECT_EQ(end(), kOk);
    }

    // Works only after a successful retrieve, which fills the text. An index past the last element
    // of that name throws from at() instead of reading beyond the list.
    Bytes element(const char* name, std::size_t index = 0) {
        return decodeBase64(elementTexts(text, name).at(index));
    }
};

// Timestamp, duration and first-block flag.
using Timing = std::array<std::uint64_t, 3>;

std::vector<Timing> timingsOf(const Session& session) {
    std::vector<Timing> timings;
    for (const BlockPtr& block : session.blocks) {
        timings.push_back(
            {block->timing.timestampUs, block->timing.durationUs, block->timing.first});
    }
    return timings;
}

// The document without its times, and with "..." for the first element of that name.
std::string outline(std::string document, const char* name) {
    // The content is cut out by searching for it, so it must not be empty: an empty string is
    // found at position 0, and the dots would land in front of the document.
    const std::string data = elementTexts(document, name).at(0);
    return withoutTimes(document.replace(document.find(data), data.size(), "..."));
}

// The weak bits are given to the reference engine as its quality, so a wrong figure in a record
// shows up as masks that differ. Words are compared one for one, but a query block keeps only
// every third mask, hence the 3 for the masks.
TEST(QuorQuery, EachAlgorithmCodesTheEnginesWordsWithItsOwnWeakBits) {
    struct Case {
        const AlgorithmInterface& record;
        std::uint32_t weakBits;
        BlockMode mode = BlockMode::ms3000;
    };
    for (const Case& c : {Case{kQuorShortLqAlgorithm, 14},
                          {kQuorVlqAlgorithm, 14},
                          {kQuorLqAlgorithm, 11},
                          {kQuorMqAlgorithm, 8},
                          {kQuorHqAlgorithm, 6},
                          {kQuorVhqAlgorithm, 4},
                          {kQuorLongMqAlgorithm, 8, BlockMode::ms6000}}) {
        SCOPED_TRACE(c.record.id);
        QuorEngineConfig config = kTelephoneEngine;
        config.block_mode = c.mode;
        config.quality = c.weakBits;
        config.silence_fill = SilenceFill::noiseAndEmptyMask;
        const RecordingEngine expected(config, clip());

        EndedSession session(c.record);
        ASSERT_EQ(session.retrieve(), kOk);
        EXPECT_THAT(elementTexts(session.text, "BLOCK_LENGTH"),
                    ElementsAre(c.mode == BlockMode::ms6000 ? "6" : "3"));
        const std::size_t blocks = elementTexts(session.text, "FP_BLOCK").size();
        // A block is 256 words in both block modes. The division rounds down, so words after the
        // last full block are expected to be absent from the document.
        ASSERT_EQ(blocks, expected.words.size() / 256);
        for (std::size_t i = 0; i < blocks; ++i) {
            const QueryBlock block = readQueryBlock(session.element("FP_BLOCK", i));
            EXPECT_EQ(block.words, everyNth(std::span(expected.words).subspan(256 * i, 256), 1));
            EXPECT_EQ(block.masks, everyNth(std::span(expected.masks).subspan(256 * i, 256), 3));
        }
    }
}

TEST(QuorQuery, TheDocumentCountsABlockInWholeWords) {
    EndedSession session(kQuorLongMqAlgorithm);
    ASSERT_EQ(session.retrieve(), kOk);
    // The 256 words take 5'944'308 us, about 23'220 us each and twice the spacing of the ms3000
    // mode. The 7 s clip therefore holds one block, and the rest of it is not emitted.
    EXPECT_THAT(timingsOf(session), ElementsAre(Timing{0, 5'944'308, 1}));
    EXPECT_EQ(outline(session.text, "FP_BLOCK"),
              R"(<?xml version="1.0" encoding="UTF-8" ?><ZPFPX_FP_QUERY VERSION="1.0"><ALGORITHM>)"
              R"(<NAME>Orvane</NAME><VERSION>1.1</VERSION><BLOCK_LENGTH>6</BLOCK_LENGTH>)"
              R"(<FORMAT>COMPRESSED</FORMAT></ALGORITHM><FP_BLOCKS COUNT="1">)"
              R"(<FP_BLOCK TYPE="BINARY" ENCODING="BASE64" COUNT=")" +
                  std::to_string(session.data(0).size() / 4) +
                  R"(" ORDINAL="1" IDENT="1">...</FP_BLOCK></FP_BLOCKS></ZPFPX_FP_QUERY>)");
}

TEST(QuorQuery, AJumpDropsThePartBlockAndStartsTheTimesAgain) {
    const Bytes tune = pcm16(noise(7s, 8000));
    Session session(kQuorMqAlgorithm, kTelephone);
    EXPECT_EQ(session.write(tune, 1'000'000), kOk);
    // The first 7 s gave two blocks of 2.97 s and left about 1 s over. These 4 s are enough for
    // one more block. It starts with the same audio as block 0, so equal data shows that nothing
    // of the leftover got into it.
    EXPECT_EQ(session.write(ByteSpan(tune).first(4 * kBytesPerSecond), 60'000'000), kDiscontinuity);
    EXPECT_THAT(timingsOf(session),
                ElementsAre(Timing{1'000'000, 2'972'154, 1}, Timing{3'972'154, 2'972'154, 0},
                            Timing{60'000'000, 2'972'154, 1}));
    EXPECT_EQ(session.data(2), session.data(0));
}

// Each block here is half a query block: 128 words, or 1'486'077 us. Retrieval joins them two by
// two, so five blocks give two joined ones and the fifth, which has no partner, is left out. The
// second pair starts at the third block, hence ORDINAL 2 with IDENT 3.
TEST(QuorQuery, HalfBlocksAreJoinedOnlyInSoundPairs) {
    EndedSession session(kQuorShortLqAlgorithm, integerTune(64'000));
    ASSERT_EQ(session.blocks.size(), 5);
    EXPECT_EQ(timingsOf(session)[4], (Timing{4 * 1'486'077, 1'486'077, 0}));
    EXPECT_EQ(readPlainValues(session.data(4)).at(512), 128);
    ASSERT_EQ(session.retrieve(), kOk);
    EXPECT_THAT(session.text, HasSubstr(R"(<FP_BLOCKS COUNT="2">)"));
    EXPECT_THAT(session.text, HasSubstr(R"(ORDINAL="2" IDENT="3")"));

    // The damage below builds up, so the order of the steps matters. A wrong word count is refused
    // first, then data too short to hold a count. Once the flag says that the second block opens a
    // new stream, that result comes instead, although the data is still cut short. Last come a
    // single block and none at all, each with its own code.
    FingerprintBlock& second = *session.blocks[1];
    for (const std::uint8_t count : {129, 127}) {
        // Byte 2048 is the first byte of value 512 (4 * 512), the one checked above to be 128.
        second.data[2048] = count;
        EXPECT_EQ(session.retrieve(), 0x9018000c);
    }
    second.data.resize(10);
    EXPECT_EQ(session.retrieve(), 0x9018000c);
    second.timing.first = true;
    EXPECT_EQ(session.retrieve(), 0x10180440);
    session.blocks.resize(1);
    EXPECT_EQ(session.retrieve(), 0x101801a4);
    session.blocks.clear();
    EXPECT_EQ(session.retrieve(), 0x90180001);
}

// One record holds two lists, the ms3000 words and then the ms6000 words of the same audio. COUNT
// is the size of the data in bytes here, whereas the query document counts units of four bytes.
TEST(QuorReference, HoldsBothEnginesWordsAndTheSilenceRatio) {
    EndedSession session(kQuorReferenceAlgorithm);
    ASSERT_EQ(session.retrieve(), kOk);
    const TwoListRecord record = readTwoListRecord(session.element("DATA"));
    EXPECT_EQ(record.first, engineWords(SilenceFill::noise));
    EXPECT_EQ(record.second, engineWords(SilenceFill::noise, BlockMode::ms6000));
    EXPECT_EQ(
        outline(session.text, "DATA"),
        R"(<?xml version="1.0" encoding="UTF-8" ?>)"
        R"(<FINGERPRINT ALG="Orvane QUORGen" VERSION="1.0" BUILD="2.0"><AUDIO>)"
        R"(<CHANNELS>1</CHANNELS><SAMPLE_RATE>8000</SAMPLE_RATE><SAMPLE_SIZE>16</SAMPLE_SIZE>)"
        R"(<OFFSET UNITS="ms">0</OFFSET><DURATION UNITS="ms">7000</DURATION></AUDIO>)"
        R"(<DATA TYPE="BINARY" COUNT=")" +
            std::to_string(session.data(0).size()) +
            R"(" ENCODING="Base64">...</DATA>)"
            R"(<FEATURE_INFO TYPE="SILENCE_RATIO">2</FEATURE_INFO></FINGERPRINT>)");
}

TEST(QuorReference, DescribesSilenceWithoutData) {
    EndedSession session(kQuorReferenceAlgorithm, pcm16(silence(2.5s, 8000)));
    ASSERT_EQ(session.retrieve(), kOk);
    // The end of AUDIO is followed at once by FEATURE_INFO, which proves that no DATA element
    // stands between them.
    EXPECT_THAT(session.text,
                HasSubstr(R"(>2500</DURATION></AUDIO><FEATURE_INFO TYPE="SILENCE_RATIO">100<)"));
}

TEST(QuorGenerator, EmitsPlainWordsAsItGoes) {
    Words expected =
        engineWords(SilenceFill::pattern, BlockMode::ms3000, SilenceOption::highThreshold);
    EndedSession session(kQuorGeneratorAlgorithm);
    std::uint64_t words = 0;
    for (const BlockPtr& block : session.blocks) {
        const std::size_t count = block->data.size() / 4;
        EXPECT_GE(count, 2);
        // Times must be rounded down to whole microseconds. Two words last 23'219.95 us: 23'219 is
        // within 0.51 of 23'219.45, but 23'220 is not. The margin is a little over 0.5 so that
        // exact values such as 0 pass too.
        EXPECT_NEAR(block->timing.timestampUs, words * 11'609.97732 - 0.5, 0.51);
        EXPECT_NEAR(block->timing.durationUs, count * 11'609.97732 - 0.5, 0.51);
        words += count;
    }
    ASSERT_EQ(session.retrieve(), kOk);
    // The document carries the words of all blocks joined in order. Its 570 words last 6617.7 ms,
    // which gives the DURATION of 6617 although 7000 ms were written.
    EXPECT_EQ(readPlainValues(session.element("DATA")), expected);
    EXPECT_EQ(outline(session.text, "DATA"),
              R"(<FINGERPRINT ALG="Orvane QUORGen" VERSION="1.0" BUILD="2.0"><AUDIO>)"
              R"(<OFFSET UNITS="ms">0</OFFSET><DURATION UNITS="ms">6617</DURATION></AUDIO>)"
              R"(<DATA TYPE="BINARY" COUNT="570" ENCODING="Base64">...</DATA></FINGERPRINT>)");
}

// The only block covers the whole 7 s and comes with the first-block flag unset. Both algorithms
// thin the words alike and differ in how the engine fills silence.
TEST(QuorMatchers, KeepEveryFourthWordAndHaveNoDocument) {
    for (const auto& [record, fill] : {std::pair{&kQuorMatchStdAlgorithm, SilenceFill::noise},
                                       {&kQuorMatchMagicAlgorithm, SilenceFill::pattern}}) {
        EndedSession session(*record);
        EXPECT_THAT(timingsOf(session), ElementsAre(Timing{0, 7'000'000, 0}));
        EXPECT_EQ(readPlainValues(session.data(0)), everyNth(engineWords(fill), 4));
        EXPECT_EQ(session.retrieve(), 0x9018000b);
    }
}

TEST(QuorMicro, KeepsSpacedBitsOfSpacedWords) {
    struct Case {
        const AlgorithmInterface& record;
        unsigned spacing;  // of the bits and of the words
        Words header;
    };
    // With spacing 2, the 570 words shrink to 285 of 16 bits. With spacing 4 they shrink to 143 of
    // 8 bits, since 570 / 4 is rounded up when the first word is kept. These counts are the sixth
    // value of each header.
    for (const Case& c :
         {Case{kMicroQuorAlgorithm, 2, {0x10000, 0x10001, 0x651851fa, 7, 570, 285, 1}},
          {kNanoQuorAlgorithm, 4, {0x10000, 0x10001, 0x651851fa, 7, 285, 143, 2}}}) {
        Words expected = everyNth(engineWords(SilenceFill::pattern), c.spacing);
        for (std::uint32_t& value : expected) {
            // The old word is taken out and the value zeroed in one step, because the loop only
            // sets bits. With spacing 4, bits 0, 4, 8 up to 28 move to bits 0 to 7, so 0x11111111
            // becomes 0xff.
            const std::uint32_t word = std::exchange(value, 0);
            for (unsigned bit = 0; bit < 32; bit += c.spacing) {
                value |= ((word >> bit) & 1) << (bit / c.spacing);
            }
        }
        EndedSession session(c.record);
        ASSERT_EQ(session.retrieve(), kOk);
        // The second argument is 2 or 1, which matches the bytes needed for the 16 or 8 bits that
        // are kept.
        EXPECT_EQ(readXorZip(session.element("FP_BLOCK"), 4 / c.spacing), expected);
        EXPECT_EQ(readPlainValues(session.blocks.at(0)->privateData), c.header);
        EXPECT_THAT(session.text,
                    HasSubstr(R"(<FORMAT>XORZIP</FORMAT></ALGORITHM><FP_BLOCKS COUNT="1">)"
                              R"(<FP_BLOCK TYPE="BINARY" ENCODING="BASE64" COUNT=")" +
                              std::to_string(expected.size()) + '"'));
    }
}

// From a separate model. The silence in the clip makes these depend on both sets of noise words.
TEST(QuorFamily, GivesTheKnownBytes) {
    for (const auto& [record, known] :
         {std::pair{&kQuorMqAlgorithm, std::uint64_t{0x5dc39c7c0c796d9b}},
          {&kQuorReferenceAlgorithm, 0x941d565ec6f20bdf}}) {
        // The width of 1 makes the digest run over single bytes, so it covers the coded block
        // exactly as emitted.
        EXPECT_EQ(digest(readPlainValues(EndedSession(*record).data(0), 1)), known);
    }
}

TEST(QuorFamily, ReadsEachOneByteFormatInItsOwnCoding) {
    for (const auto& [format, coding] :
         {std::pair{SampleFormat::unsigned8, SampleCoding::unsigned8},
          {SampleFormat::aLaw, SampleCoding::aLaw},
          {SampleFormat::muLaw, SampleCoding::muLaw}}) {
        // The tune is 56'000 bytes, read here as 28'000 stereo frames of one byte per channel, or
        // 3.5 s. That is enough for one block, while 3.3 s would not be.
        const Bytes audio = integerTune(28'000);
        Session session(kQuorMqAlgorithm, AudioFormat{8000, format, 2});
        ASSERT_EQ(session.write(audio), kOk);
        RecordingEngine expected({.sample_rate = 8000, .sample_format = coding, .channels = 2},
                                 audio);
        // The engine also returns words beyond the first block, which the session has not emitted
        // yet.
        expected.words.resize(256);
        EXPECT_EQ(readQueryBlock(session.data(0)).words, expected.words);
    }
}

TEST(QuorFamily, RefusesOtherRatesFloatsAndMoreChannels) {
    for (const auto& [record, code] : kKinds) {
        for (const AudioFormat& audio : {AudioFormat{96000, SampleFormat::signed16, 2},
                                         {0, SampleFormat::signed16, 2},
                                         {44100, SampleFormat::float32, 2},
                                         {44100, SampleFormat::signed16, 3}}) {
            EXPECT_EQ(Session(*record, audio).opened, code) << record->id;
        }
    }
}

TEST(QuorFamily, TooLittleAudioGivesNoBlock) {
    struct Case {
        const AlgorithmInterface& record;
        Signal audio;
        std::uint32_t endFlags;
    };
    // The first case shows that a block of 2.97 s needs more audio than it spans: 3.3 s still give
    // none. The 2.6 s of noise also end with kEndedSilent, so for the reference algorithm that
    // flag does not prove that the audio was silent.
    for (const Case& c : {Case{kQuorMqAlgorithm, noise(3.3s, 8000), 0},
                          {kQuorReferenceAlgorithm, noise(2.6s, 8000), kEndedSilent},
                          {kQuorReferenceAlgorithm, silence(4s, 8000), kEndedSilent},
                          {kQuorMatchStdAlgorithm, silence(4s, 8000), kEndedSilent},
                          {kQuorGeneratorAlgorithm, noise(0.39s, 8000), 0},
                          {kMicroQuorAlgorithm, noise(0.38s, 8000), 0},
                          {kNanoQuorAlgorithm, noise(0.38s, 8000), 0}}) {
        const EndedSession session(c.record, pcm16(c.audio));
        EXPECT_TRUE(session.blocks.empty()) << c.record.id;
        EXPECT_EQ(session.endFlags, c.endFlags) << c.record.id;
    }
}

TEST(QuorFamily, TheOneBlockOfAStreamHoldsWhatFollowedTheLastJumpAndComesOnce) {
    const Bytes audio = pcm16(noise(3s, 8000));
    for (const AlgorithmInterface* record : {&kQuorReferenceAlgorithm, &kQuorMatchStdAlgorithm,
                                             &kMicroQuorAlgorithm, &kNanoQuorAlgorithm}) {
        Session session(*record, kTelephone);
        EXPECT_EQ(session.write(integerTune(8000)), kOk);
        EXPECT_EQ(session.write(audio, 60'000'000), kDiscontinuity);
        EXPECT_EQ(session.end(), kOk);
        EXPECT_EQ(session.end(), kOk);
        // The duration counts all 4 s written, including the second before the jump, and the
        // timestamp stays 0 instead of following the 60 s given. Only the data starts afresh at
        // the jump. The second end adds no block.
        EXPECT_THAT(timingsOf(session), ElementsAre(Timing{0, 4'000'000, 0}));
        EXPECT_EQ(session.data(0), EndedSession(*record, audio).data(0));
    }
}

// A key that is not answered comes back as the text of a result code. The nano algorithm answers
// none of these keys, while the others reply to a question about a block with "(null)".
TEST(QuorFamily, AnswersItsKeys) {
    for (const auto& [record, minBlocks, maxBlocks, dataAnswer] : {
             std::tuple{&kQuorMqAlgorithm, "1", "3", "(null)"},
             {&kQuorReferenceAlgorithm, "1", "3", "(null)"},
             {&kQuorMatchStdAlgorithm, "2", "3", "(null)"},
             {&kNanoQuorAlgorithm, "0x9018000b", "0x9018000b", "0x9018000b"},
         }) {
        EndedSession session(*record);
        EXPECT_EQ(session.info(kMinBlocksKey), minBlocks);
        EXPECT_EQ(session.info(kMaxBlocksKey), maxBlocks);
        EXPECT_EQ(session.info("other"), "0x9018000b");
        EXPECT_EQ(dataInfo(*session.blocks.at(0), "any"), dataAnswer);
    }
}

TEST(QuorFamily, ABlockLostForLackOfMemoryIsReportedAndLeavesTheNextIntact) {
    // Must come before the watch. Its default argument builds the static clip, whose allocations
    // would otherwise be the ones to fail inside the write below.
    const EndedSession undisturbed(kQuorMqAlgorithm);
    Session session(kQuorMqAlgorithm, kTelephone);
    {
        const Allocations watch(1);
        EXPECT_EQ(session.write(clip()), 0x90180002);
    }
    // Only the first block is lost. The survivor keeps its own later timestamp and an unset
    // first-block flag, just as in the undisturbed run.
    EXPECT_THAT(timingsOf(session), ElementsAre(timingsOf(undisturbed)[1]));
    EXPECT_EQ(session.data(0), undisturbed.data(1));
}

TEST(QuorFamily, AWordLostForLackOfMemoryIsReported) {
    const Bytes moreThanAChunk = pcm16(silence(48s, 8000));
    for (const AlgorithmInterface* record : {&kQuorReferenceAlgorithm, &kMicroQuorAlgorithm}) {
        Session session(*record, kTelephone);
        const Allocations watch(1);
        // At about 11.6 ms a word, 48 s are some 4'130 words. The failure is reported by this
        // write alone: the next write and the end succeed again.
        EXPECT_EQ(session.write(moreThanAChunk), 0x90180002);
        EXPECT_EQ(session.write(ByteSpan(moreThanAChunk).first(kBytesPerSecond)), kOk);
        EXPECT_EQ(session.end(), kOk);
    }
}

}  // namespace
}  // namespace zpsdk
