/*
 * Feeds generated signals to streams and checks the text, flags and codes that come back, then
 * reads the algorithm list and opens sessions through the module's table. The fixture keeps one
 * stream at a time on a running module: begin replaces it, write feeds it and retrieve fills the
 * shared endFlags and text. Values such as 9 and "untouched" are set beforehand so that an output
 * which a call leaves alone can be told from one it wrote.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "support/documents.h"
#include "support/module.h"
#include "support/signals.h"

namespace {

using namespace test;

class Streams : public testing::Test {
protected:
    // Runs before the members are destroyed, so the stream is released while the module is still
    // up.
    ~Streams() override { zpsdk_dsp_feature_release(stream); }

    void begin(const char* algorithm) {
        // The first call releases null, which has to succeed. The exchange empties the member
        // first, so if the release or the new begin fails, the destructor does not release the old
        // handle a second time.
        ASSERT_EQ(zpsdk_dsp_feature_release(std::exchange(stream, nullptr)), ZPSDK_SUCCESS);
        ASSERT_EQ(zpsdk_dsp_feature_audio_begin(module.user, algorithm, 11025, 16, 1, &stream),
                  ZPSDK_SUCCESS);
    }

    // Returns the complete flag.
    bool write(const Signal& signal) {
        // With complete starting at 9, a write that never set the flag would return true and fail
        // the cases that expect false.
        const Bytes pcm = pcm16(signal);
        std::uint8_t complete = 9;
        EXPECT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data(), pcm.size(), &complete),
                  ZPSDK_SUCCESS);
        return complete != 0;
    }

    zpsdk_result retrieve() { return zpsdk_dsp_feature_retrieve_data(stream, &endFlags, &text); }

    RunningModule module;
    DspFeatureHandle* stream = nullptr;
    std::uint32_t endFlags = 9;
    const char* text = "untouched";
};

// Retrieving without an end of write already fixes the text: the second 4 s are accepted, but the
// same pointer comes back with its single block. Both retrievals return success, and still the
// last error names the retrieving function.
TEST_F(Streams, TheTextIsMadeOnce) {
    begin("QUOR-Q-3s-MQ");
    write(music(4s, 11025));
    ASSERT_EQ(retrieve(), ZPSDK_SUCCESS);
    const char* first = text;
    write(music(4s, 11025));
    ASSERT_EQ(retrieve(), ZPSDK_SUCCESS);
    EXPECT_EQ(text, first);
    EXPECT_EQ(elementTexts(text, "FP_BLOCK").size(), 1U);
    EXPECT_STREQ(zpsdk_host_last_error()->function, "zpsdk_dsp_feature_retrieve_data");
}

// Write and end of write succeed in each case, even for audio that is too short, so the outcome
// shows only on retrieval. The two 3 s cases give codes that differ in the top bit alone,
// 0x10a101a4 and 0x90a101a4. For the silent stream, text still points at the previous case's
// document, so a null there was written by the call.
TEST_F(Streams, TheFlagsAndTheCodeSayWhatBecameOfTheAudio) {
    struct Case {
        const char* algorithm;
        Signal signal;
        bool complete;
        zpsdk_result code;
        std::uint32_t endFlags;
        bool hasText;
    };
    for (const Case& each : std::initializer_list<Case>{
             {"Tessimo-Q", music(15s, 11025), true, ZPSDK_SUCCESS, 0, true},
             {"Tessimo-Q", music(5s, 11025), false, ZPSDK_SUCCESS, 1, true},
             {"QUOR-R", silence(5s, 11025), false, ZPSDK_SUCCESS, 2, false},
             {"QUOR-Q-3s-MQ", music(3s, 11025), false, 0x10a101a4, 0, false},
             {"QUOR-Q-1.5s-LQ", music(3s, 11025), false, 0x90a101a4, 0, false},
         }) {
        SCOPED_TRACE(each.algorithm);
        begin(each.algorithm);
        endFlags = 9;
        EXPECT_EQ(write(each.signal), each.complete);
        EXPECT_EQ(zpsdk_dsp_feature_end_of_write(stream), ZPSDK_SUCCESS);
        EXPECT_EQ(retrieve(), each.code);
        EXPECT_EQ(endFlags, each.endFlags);
        EXPECT_EQ(text != nullptr, each.hasText);
    }
}

// Compares the order as well as the entries. An id does not identify an entry, as 0 stands in four
// rows, so a caller has to go by index.
TEST_F(Streams, TheTableListsTwentyOneAlgorithms) {
    std::uint32_t count = 0;
    ASSERT_EQ(module.table->alg_count(&count), ZPSDK_SUCCESS);
    std::ostringstream list;
    for (std::uint32_t index = 0; index < count; ++index) {
        std::uint32_t id = 0;
        std::uint32_t kind = 0;
        const char* name = nullptr;
        const char* version = nullptr;
        const char* codeName = nullptr;
        ASSERT_EQ(module.table->alg_info(index, &id, &kind, &name, &version, &codeName), 0U);
        list << id << ' ' << kind << ' ' << name << ' ' << version << ' ' << codeName << '\n';
    }
    EXPECT_EQ(list.str(),
              "99 1 fake 1.0 ALGX\n"
              "3 1 Orvane 1.1 ALGX\n"
              "4 1 Orvane 1.1 ALGX\n"
              "5 1 Orvane 1.1 ALGX\n"
              "6 1 Orvane 1.1 ALGX\n"
              "7 1 Orvane 1.1 ALGX\n"
              "8 1 Orvane 1.1 ALGX\n"
              "9 1 Orvane 1.1 ALGX\n"
              "10 2 Orvane QUORGen 1.0 ALG2\n"
              "0 0 QUOR-Raw 1.0 ALGX\n"
              "0 2 Orvane QUORGen 1.0 ALG15\n"
              "0 0 QUOR-Match-Std 1.0 ALG16\n"
              "0 0 QUOR-Match-Magic 1.0 ALG17\n"
              "16 1 MicroQUOR-Q 1.0 ALGX\n"
              "17 1 NanoQUOR-Q 1.0 ALGX\n"
              "11 1 Kelbrand 1.0 ALG10\n"
              "1 1 Tessimo 1.1 ALGX\n"
              "2 2 Tessimo 1.1 ALG1\n"
              "14 2 TVR5 3.1 ALG4\n"
              "13 2 FEXModule 1.1.0 ALG3\n"
              "15 2 Chroma 1.0 ALG6\n");
    // The index is refused even with null for every output.
    EXPECT_EQ(module.table->alg_info(count, nullptr, nullptr, nullptr, nullptr, nullptr),
              0x10180361U);
}

// Both G.711 codings, the last of them the table's last format, and a number past them.
TEST_F(Streams, TheQuorFamilyOpensTableSessionsOfG711) {
    for (const auto& [format, opens] :
         {std::pair<std::uint32_t, bool>{ZPSDK_DSP_FORMAT_A_LAW, true},
          {ZPSDK_DSP_FORMAT_MU_LAW, true},
          {ZPSDK_DSP_FORMAT_MU_LAW + 1, false}}) {
        SCOPED_TRACE(format);
        DspInterfaceHandle* session = nullptr;
        const zpsdk_result opened = module.table->create_pcm_session(
            ZPSDK_DSP_ID_QUOR_R, 8000, format, 1, 0, nullptr, nullptr, &session);
        EXPECT_EQ(opened == ZPSDK_SUCCESS, opens) << std::hex << opened;
        // The result is not checked because the last round has no session to release.
        module.table->release_session(session);
    }
}

TEST_F(Streams, PastTheLastAlgorithmNothingIsGiven) {
    std::uint32_t count = 0;
    ASSERT_EQ(module.table->alg_count(&count), ZPSDK_SUCCESS);
    // Indexes start at 0, so with 21 entries the last valid one is 20 and this tries 21 and 22.
    // Both leave the outputs as they were.
    for (const std::uint32_t index : {count, count + 1}) {
        std::uint32_t id = 9;
        std::uint32_t kind = 9;
        const char* name = "untouched";
        EXPECT_EQ(module.table->alg_info(index, &id, &kind, &name, nullptr, nullptr), 0x10180361U);
        EXPECT_EQ(id, 9U);
        EXPECT_EQ(kind, 9U);
        EXPECT_STREQ(name, "untouched");
    }
}

}  // namespace
