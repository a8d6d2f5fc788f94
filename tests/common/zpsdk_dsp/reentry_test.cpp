// A callback that writes to or ends the stream or session whose call it is inside, from every line
// that the call logs and from a session's block callback, while allocations fail now and then so
// that lines come from deep inside the engines. The engine is in the middle of the outer call's
// data: the inner call is refused, and the outer one goes on.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/module.h"
#include "support/signals.h"
#include "zpsdk/dsp.h"
#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace {

constexpr std::uint32_t kRate = 11025;
constexpr std::size_t kPieces = 8;
constexpr int kFrameWrites = 100;  // a block per 30

// One allocation in 50 of the host's allocator gets no memory.
unsigned allocations = 0;

bool failsNow() {
    return ++allocations % 50 == 0;
}

void* sometimesFailing(std::size_t size) {
    return failsNow() ? nullptr : std::malloc(size);
}

void* sometimesFailingAgain(void* memory, std::size_t size) {
    return failsNow() ? nullptr : std::realloc(memory, size);
}

constexpr zpsdk_allocator kSometimesFailing{sometimesFailing, sometimesFailingAgain, std::free};

// What the callbacks write to and end, and what each of those answered.
struct Inside {
    const zpsdk_dsp_interface* table = nullptr;
    DspFeatureHandle* stream = nullptr;
    DspInterfaceHandle* session = nullptr;
    bool frames = false;
    bool reacting = false;
    std::vector<zpsdk_result> answers;
};

Inside inside;

// Where the calls came from, in every case: the category of a line, or a block callback.
constexpr std::uint32_t kFromBlock = 0;
std::vector<std::uint32_t> reentriesFrom;

void reenter(std::uint32_t from) {
    if (inside.reacting || (inside.stream == nullptr && inside.session == nullptr)) {
        return;
    }
    inside.reacting = true;
    reentriesFrom.push_back(from);
    const std::vector<unsigned char> data(4096, 0x55);
    std::uint8_t complete = 0;
    if (inside.stream != nullptr) {
        inside.answers.push_back(
            zpsdk_dsp_feature_audio_write(inside.stream, data.data(), data.size(), &complete));
        inside.answers.push_back(zpsdk_dsp_feature_end_of_write(inside.stream));
    } else {
        const zpsdk_dsp_interface& table = *inside.table;
        inside.answers.push_back(
            inside.frames
                ? table.write_frames(inside.session, data.data(), 16, 8, 0, &complete)
                : table.write_pcm(inside.session, data.data(), data.size(), 0, &complete));
        inside.answers.push_back(table.end_of_write(inside.session, nullptr));
    }
    inside.reacting = false;
}

void reenterFromLine(std::uint32_t /*line*/, const char* /*source*/, std::uint32_t category,
                     zpsdk_result /*code*/, const char* /*format*/, ...) {
    reenter(category);
}

void reenterFromBlock(void* /*userData*/, DspInterfaceHandle* /*session*/,
                      FingerprintBlock* block) {
    inside.table->free_block(block);
    reenter(kFromBlock);
}

class Reentering : public testing::Test {
protected:
    Reentering() {
        inside = Inside{module.table};
        allocations = 0;
        reentriesFrom.clear();
        std::ranges::fill(zpsdk_manager_log_flags,
                          ZPSDK_LOG_ERROR | ZPSDK_LOG_INFO | ZPSDK_LOG_TRACE);
        zpsdk_manager_log_callback = reenterFromLine;
        zpsdk_host_set_allocator(&kSometimesFailing);
    }

    ~Reentering() override {
        zpsdk_host_set_allocator(nullptr);
        zpsdk_manager_log_callback = nullptr;
        std::ranges::fill(zpsdk_manager_log_flags, 0);
    }

    static void expectEveryReentryRefused(zpsdk_result refusal) {
        EXPECT_FALSE(inside.answers.empty());
        EXPECT_THAT(inside.answers, testing::Each(refusal));
    }

    test::RunningModule module;
    const test::Bytes pcm = test::pcm16(test::noise(test::Seconds(10), kRate));
};

TEST_F(Reentering, AWriteOrEndOfAStreamFromInsideItsOwnCallIsRefused) {
    for (const char* algorithm :
         {"QUOR-Q-3s-VLQ", "QUOR-Q-3s-LQ", "QUOR-Q-3s-MQ", "QUOR-Q-3s-HQ", "QUOR-Q-3s-VHQ",
          "QUOR-Q-6s-MQ", "QUOR-Q-1.5s-LQ", "QUOR-R", "MicroQUOR-Q", "NanoQUOR-Q", "Tessimo-Q",
          "Tessimo-R", "TVR5", "FEXModule", "Chroma"}) {
        SCOPED_TRACE(algorithm);
        inside = Inside{module.table};
        DspFeatureHandle* stream = nullptr;
        // A begin that lacked memory is tried again.
        for (int attempt = 0; attempt < 50 && stream == nullptr; ++attempt) {
            zpsdk_dsp_feature_audio_begin(module.user, algorithm, kRate, 16, 1, &stream);
        }
        ASSERT_NE(stream, nullptr);
        inside.stream = stream;
        const std::size_t piece = pcm.size() / kPieces;
        for (std::size_t at = 0; at + piece <= pcm.size(); at += piece) {
            zpsdk_dsp_feature_audio_write(stream, pcm.data() + at, piece, nullptr);
        }
        zpsdk_dsp_feature_end_of_write(stream);
        zpsdk_dsp_feature_retrieve_data(stream, nullptr, nullptr);
        EXPECT_EQ(zpsdk_dsp_feature_release(stream), ZPSDK_SUCCESS);
        inside.stream = nullptr;
        expectEveryReentryRefused(ZPSDK_DSP_INVALID_STATE);
    }
    EXPECT_THAT(reentriesFrom, testing::IsSupersetOf({ZPSDK_LOG_ERROR, ZPSDK_LOG_TRACE}));
}

// The PCM sessions of every algorithm that takes PCM, the classifier's among them, and the frame
// sessions.
TEST_F(Reentering, AWriteOrEndOfASessionFromInsideItsOwnCallIsRefused) {
    struct Kind {
        std::uint32_t id;
        bool frames;
    };
    std::vector<Kind> kinds;
    for (const std::uint32_t id :
         {ZPSDK_DSP_ID_TESSIMO_Q, ZPSDK_DSP_ID_TESSIMO_R, ZPSDK_DSP_ID_QUOR_Q_1_5S_LQ,
          ZPSDK_DSP_ID_QUOR_Q_3S_VLQ, ZPSDK_DSP_ID_QUOR_Q_3S_LQ, ZPSDK_DSP_ID_QUOR_Q_3S_MQ,
          ZPSDK_DSP_ID_QUOR_Q_3S_HQ, ZPSDK_DSP_ID_QUOR_Q_3S_VHQ, ZPSDK_DSP_ID_QUOR_Q_6S_MQ,
          ZPSDK_DSP_ID_QUOR_R, ZPSDK_DSP_ID_FEX_MODULE, ZPSDK_DSP_ID_TVR5, ZPSDK_DSP_ID_CHROMA,
          ZPSDK_DSP_ID_MICRO_QUOR_Q, ZPSDK_DSP_ID_NANO_QUOR_Q, ZPSDK_DSP_ID_ACR_CHANNEL,
          ZPSDK_DSP_ID_TEST}) {
        kinds.push_back({id, false});
    }
    kinds.push_back({ZPSDK_DSP_ID_KELBRAND, true});
    kinds.push_back({ZPSDK_DSP_ID_TEST, true});
    const zpsdk_dsp_interface& table = *module.table;
    const std::vector<unsigned char> frames(16 * 8 * 2, 0x55);
    for (const auto [id, framed] : kinds) {
        SCOPED_TRACE(testing::Message() << "id " << id << (framed ? " frames" : " PCM"));
        inside = Inside{module.table};
        DspInterfaceHandle* session = nullptr;
        // An opening that lacked memory is tried again.
        for (int attempt = 0; attempt < 50 && session == nullptr; ++attempt) {
            if (framed) {
                table.create_frame_session(id, ZPSDK_DSP_FORMAT_SIGNED_16, 1, 0, reenterFromBlock,
                                           nullptr, &session);
            } else {
                table.create_pcm_session(id, kRate, ZPSDK_DSP_FORMAT_SIGNED_16, 1, 0,
                                         reenterFromBlock, nullptr, &session);
            }
        }
        ASSERT_NE(session, nullptr);
        inside.session = session;
        inside.frames = framed;
        std::uint8_t complete = 0;
        if (framed) {
            for (int write = 0; write < kFrameWrites; ++write) {
                table.write_frames(session, frames.data(), 16, 8, 0, &complete);
            }
        } else {
            const std::size_t piece = pcm.size() / kPieces;
            for (std::size_t at = 0; at + piece <= pcm.size(); at += piece) {
                table.write_pcm(session, pcm.data() + at, piece, 0, &complete);
            }
        }
        table.end_of_write(session, nullptr);
        char* text = nullptr;
        if (table.retrieve(session, nullptr, 0, &text) == ZPSDK_SUCCESS) {
            table.free_output(text);
        }
        EXPECT_EQ(table.release_session(session), ZPSDK_SUCCESS);
        inside.session = nullptr;
        expectEveryReentryRefused(ZPSDK_FP_INVALID_STATE);
    }
    EXPECT_THAT(reentriesFrom, testing::IsSupersetOf({ZPSDK_LOG_ERROR, kFromBlock}));
}

}  // namespace
