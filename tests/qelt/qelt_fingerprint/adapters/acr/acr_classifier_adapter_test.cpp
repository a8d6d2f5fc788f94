/*
 * Tests the adapter that runs the ACR classifier behind the SDK's algorithm interface, in its
 * channel, content and combined forms. Audio goes through a `Session`, which gathers the emitted
 * blocks, and the tests read fields of the raw records by byte offset or ask for them by key.
 * Other tests check refused formats, lack of memory, and that writing allocates nothing.
 */
#include "qelt/qelt_fingerprint/adapters/acr/acr_classifier_adapter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "qelt/qelt_fingerprint/engines/acr/result.h"
#include "support/allocations.h"
#include "support/session.h"

namespace zpsdk {
namespace {

using namespace test;
using enum SampleFormat;

const AlgorithmInterface& kBoth = kAcrChannelAndContentAlgorithm;

// Copies the bytes because a record in a byte vector need not be aligned for `Field`. `at` checks
// only the first byte of the field, so the offset must leave room for the rest.
template <typename Field>
Field fieldAt(const Bytes& record, std::size_t offset) {
    Field field;
    std::memcpy(&field, &record.at(offset), sizeof field);
    return field;
}

TEST(AcrAdapter, RefusesAudioThatItCannotClassify) {
    struct Case {
        const AlgorithmInterface& record;
        AudioFormat audio;
        ResultCode code;
    };
    // An unsupported sample format wins over a bad rate: 12000 Hz gives kUnsupported with an
    // unknown format but kEngineFailed with signed16. 65537 channels would become 1, a valid
    // count, if cut to 16 bits. A rate of 0 is an invalid argument for the combined algorithm, but
    // an engine failure for the content one.
    const Case cases[] = {
        {kBoth, {44100, muLaw, 1}, kUnsupported},
        {kAcrChannelAlgorithm, {12000, unknown, 1}, kUnsupported},
        {kBoth, {12000, signed16, 1}, kEngineFailed},
        {kBoth, {44100, signed16, 3}, kEngineFailed},
        {kBoth, {44100, signed16, 65537}, kEngineFailed},
        {kBoth, {44100, aLaw, 0}, kInvalidArgument},
        {kBoth, {0, signed16, 1}, kInvalidArgument},
        {kAcrContentAlgorithm, {0, signed16, 1}, kEngineFailed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Session(c.record, c.audio).opened, c.code) << "case " << &c - cases;
    }
}

TEST(AcrAdapter, AnswersItsHopInBytesAndHasNoEnd) {
    // The hop depends on the format: 256 one-byte samples here, and 1024 frames of two 16-bit
    // channels, or 4096 bytes, for CD stereo.
    EXPECT_EQ(Session(kBoth, AudioFormat{8000, unsigned8, 1}).info(kHopSizeKey), "256");
    Session session(kBoth, kCdStereo);
    EXPECT_EQ(session.info(kHopSizeKey), "4096");
    EXPECT_EQ(session.info(kNameKey), "ACR");
    EXPECT_EQ(session.info(kBuildKey), "(null)");
    EXPECT_EQ(session.info(kMinBlocksKey), "0x9018000b");
    EXPECT_EQ(session.info(""), "0x90180001");
    EXPECT_EQ(session.end(), kUnsupported);
}

TEST(AcrAdapter, EachHopEmitsTheRecordFromBeforeItWithTheDetectorsOfItsId) {
    // `channel` and `content` say which of the two detectors the algorithm is expected to run.
    struct Case {
        const AlgorithmInterface& record;
        bool channel;
        bool content;
    };
    for (const Case& c : {Case{kAcrChannelAlgorithm, true, false},
                          {kAcrChannel2Algorithm, true, false},
                          {kAcrContentAlgorithm, false, true},
                          {kBoth, true, true}}) {
        Session session(c.record, kCdMono);
        // Pieces of 777 bytes split both samples and hops, so leftovers must be carried from write
        // to write. One second holds 44100 / 1024 = 43 whole hops.
        ASSERT_EQ(session.writeInPieces(pcm16(silence(1s)), 777), kOk);
        ASSERT_EQ(session.blocks.size(), 43U);
        // Nothing had been classified before the first hop, so its record is still all zero.
        EXPECT_EQ(session.data(0), Bytes(88));

        const Bytes last = session.data(42);
        // Block 42 carries the record as hop 41 left it, and that hop starts at 41 * 1024 / 44100,
        // about 0.952 seconds. A detector that is not running leaves -1 in its field.
        const double seconds = 41 * 1024 / 44100.0;
        EXPECT_EQ(fieldAt<std::uint32_t>(last, 0), 0x1000002U);
        EXPECT_EQ(fieldAt<float>(last, 12), 1);
        EXPECT_EQ(fieldAt<double>(last, 48), c.channel ? seconds : -1) << c.record.id;
        EXPECT_EQ(fieldAt<double>(last, 80), c.content ? seconds : -1) << c.record.id;
    }
}

TEST(AcrAdapter, AWriteThatChangesNothingEmitsNothing) {
    Session session(kBoth, kCdMono);
    bool complete = false;
    for (int i = 0; i < 3; ++i) {
        // Calls the algorithm directly with one sample at a time, far less than a hop. Three such
        // writes leave a single block, so two of them emitted nothing.
        EXPECT_EQ(kBoth.write_pcm(session.get(), Bytes(2), 0, complete), kOk);
    }
    EXPECT_EQ(session.blocks.size(), 1U);
}

TEST(AcrAdapter, DataInformationReadsTheRecord) {
    const SupportLibrary library;
    // The values differ from field to field, so a key that read a neighbouring field would give
    // the wrong text. They are exact in binary and print without rounding.
    acr::AcrResult result{acr::AudioClass::speech,
                          0,
                          0,
                          {0.125F, 0.25F, 0.5F, 0.0625F},
                          1,
                          {2, 3, 4},
                          0,
                          0,
                          {-1, 6.5, 7}};
    // Makes a new block from `result` at each call, so the change to the class further down is
    // seen.
    const auto answer = [&](const char* key) {
        return dataInfo(*makeBlock(kBoth, copyBytes(bytesOf(std::span(&result, 1))), {}, 1), key);
    };
    const std::pair<const char*, const char*> cases[] = {
        {"fp_data_info_classification", "7_fp_classification_audible_pitched_speech"},
        {"fp_data_info_silence_true_ration", "0.125000"},
        {"fp_data_info_audible_non_pitched_ratio", "0.250000"},
        {"fp_data_info_audible_pitched_speech_ratio", "0.500000"},
        {"fp_data_info_audible_pitched_music_ratio", "0.062500"},
        {"fp_data_info_transition_cc_val", "1.000000"},
        {"fp_data_info_transition_c2c_val", "0.000000"},
        {"fp_data_info_gap_start_time_cc", "2.000000"},
        {"fp_data_info_gap_end_time_cc", "3.000000"},
        {"fp_data_info_gap_start_time_c2c", "-1.000000"},
        {"fp_data_info_gap_end_time_c2c", "6.500000"},
        {"FP_DATA_INFO_CLASSIFICATION", "0x9018000b"},
        {"", "0x90180001"},
    };
    for (const auto& [key, text] : cases) {
        EXPECT_EQ(answer(key), text) << key;
    }
    // A class without a name gives "(null)", whereas a block without data gives an error code.
    result.audioClass = acr::AudioClass{7};
    EXPECT_EQ(answer(kClassificationKey), "(null)");
    EXPECT_EQ(dataInfo(*makeBlock(kBoth, {}, {}, 1), kClassificationKey), "0x9018003d");
}

TEST(AcrAdapter, LackOfMemoryAtCreateIsReportedAndLeaksNothing) {
    FingerprintSession session{.record = &kBoth};
    failEachAllocation([&](const Allocations& watch) {
        const ResultCode code = kBoth.create(kCdStereo, 0, &session);
        // Runs after a failed create as well, so destroy must cope with a session that was only
        // partly set up and free what there is. The same session then serves the next run.
        EXPECT_EQ(kBoth.destroy(&session), kOk);
        EXPECT_EQ(watch.liveBytes, 0);
        EXPECT_LT(watch.peakBytes, 1 << 20);

        // The second is a detector that could not be set up.
        const bool reported = code == kOutOfMemory || code == kEngineFailed;
        EXPECT_TRUE(watch.hasFailed() ? reported : code == kOk) << watch.failing;
    });
}

TEST(AcrAdapter, ClassifyingAllocatesNothing) {
    const SupportLibrary library;
    const Bytes data = pcm16(joined({noise(7s), silence(400ms), tone(440, 3s)}));
    const SessionPtr session = openPcmSession(kBoth, kCdMono, 0, {});
    // Starts after the data and the session are made, so that only the requests of the write
    // count. The audio passes from noise through silence to a tone, to take the classifier through
    // changes.
    const Allocations watch;
    EXPECT_EQ(qelt_fingerprint_write(session.get(), data.data(), data.size(), 0, nullptr), kOk);
    EXPECT_EQ(watch.requests, 0);
}

}  // namespace
}  // namespace zpsdk
