/*
 * Tests the Lumo12Tones adapter against an engine defined here, whose result is a text on the
 * bytes and sample size it received. The `kdrl_` functions work on the one global `theEngine` and
 * return the global `answer`, which a test sets to make the engine fail at a chosen moment. The
 * fixture resets that status and checks at the end that no engine is left alive.
 */
#include "qelt/qelt_fingerprint/adapters/lumo12tones/lumo12tones_adapter.h"

#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "qelt/qelt_fingerprint/engines/kdrl/kdrl.h"
#include "support/documents.h"
#include "support/session.h"

// An engine whose result is a line on what it was given.
namespace zpsdk::kdrl {

struct Engine {
    Configuration configuration;
    std::uint32_t bytes;
    std::string result;
    bool alive;
} theEngine;

Status answer = Status::ok;

const char* kdrl_module_name() {
    return "KDRLModule";
}

std::int32_t kdrl_version_major() {
    return 1;
}

std::int32_t kdrl_version_minor() {
    return 10;
}

// Starts from a fresh engine, with no bytes or result of an earlier test. A refused create leaves
// it not alive, so the fixture expects no destroy for it.
Status kdrl_create(Configuration* configuration) {
    theEngine = {.configuration = *configuration, .alive = answer == Status::ok};
    configuration->engine = &theEngine;
    return answer;
}

// Clears the flag even when it returns a failure, so the fixture's check depends only on the call
// being made.
Status kdrl_destroy(Engine* engine) {
    engine->alive = false;
    return answer;
}

Status kdrl_reset(Engine* engine) {
    engine->bytes = 0;
    return answer;
}

// Null data marks the end of the audio; the result is made then, and only if bytes arrived since
// the last reset.
Status kdrl_process(Engine* engine, const void* data, std::uint32_t size) {
    engine->bytes += size;
    if (data == nullptr && engine->bytes > 0) {
        engine->result = std::to_string(engine->bytes) + " bytes of " +
                         std::to_string(engine->configuration.bitsPerSample);
    }
    return answer;
}

std::uint32_t kdrl_result_size(Engine* engine) {
    return engine->result.size();
}

Status kdrl_get_result(Engine* engine, void* buffer, std::uint32_t size) {
    std::memcpy(buffer, engine->result.data(), size);
    return answer;
}

}  // namespace zpsdk::kdrl

namespace zpsdk {
namespace {

using namespace test;
using kdrl::Status;

constexpr AudioFormat kAudio{8000, SampleFormat::signed16, 1};

class Lumo12Tones : public testing::Test {
protected:
    Lumo12Tones() { kdrl::answer = Status::ok; }
    // Sessions are local to the test bodies and are gone by now, so their engine must have been
    // destroyed.
    ~Lumo12Tones() override { EXPECT_FALSE(kdrl::theEngine.alive); }
};

TEST_F(Lumo12Tones, TheEnginesResultBecomesOneBlockAndADocument) {
    Session session(kLumo12TonesAlgorithm, kAudio);
    session.write(Bytes(8000));
    // The jump to 60 seconds resets the engine, so its result counts only these 160000 bytes. The
    // duration in the document covers both writes: 8000 bytes are 500 ms and 160000 are 10000 ms,
    // together 10500.
    EXPECT_EQ(session.write(Bytes(160'000), 60'000'000), kDiscontinuity);
    EXPECT_EQ(session.end(), kOk);
    // Ending twice is allowed and adds no second block: the document below has one DATA element.
    EXPECT_EQ(session.end(), kOk);
    ASSERT_EQ(session.retrieve(), kOk);
    EXPECT_EQ(
        withoutTimes(session.text),
        R"(<?xml version="1.0" encoding="UTF-8" ?>)"
        R"(<FINGERPRINT ALG="Lumo12Tones" VERSION="1.10" BUILD="3.00"><AUDIO>)"
        R"(<CHANNELS>1</CHANNELS><SAMPLE_RATE>8000</SAMPLE_RATE><SAMPLE_SIZE>16</SAMPLE_SIZE>)"
        R"(<OFFSET UNITS="ms">0</OFFSET><DURATION UNITS="ms">10500</DURATION></AUDIO>)"
        R"(<DATA TYPE="BINARY" COUNT="18" ENCODING="Base64">MTYwMDAwIGJ5dGVzIG9mIDE2</DATA>)"
        R"(</FINGERPRINT>)");  // the data is "160000 bytes of 16"

    // Adds a second block by hand, as the document can be made from one only.
    fingerprint_emit_block(session.get(), HostBytes(1), {});
    EXPECT_EQ(session.retrieve(), kUnsupported);
}

TEST_F(Lumo12Tones, WithoutABlockTheDurationIsInWholeSeconds) {
    Session session(kLumo12TonesAlgorithm, kAudio);
    // 47998 bytes are 23999 samples, just under 3 seconds, and the document says 2000 ms. The
    // session is not ended, so there is no block and no DATA element.
    session.write(Bytes(47'998));
    ASSERT_EQ(session.retrieve(), kOk);
    EXPECT_THAT(session.text, testing::EndsWith(">2000</DURATION></AUDIO></FINGERPRINT>"));
}

TEST_F(Lumo12Tones, TheEnginesFailuresAreMapped) {
    EXPECT_EQ(Session(kLumo12TonesAlgorithm, AudioFormat{8000, SampleFormat::float32, 1}).opened,
              kUnsupported);
    for (const auto& [status, code] : {std::pair{Status::failed, 0x9018003d},
                                       {Status::invalidArgument, 0x90180001},
                                       {Status::notInitialized, 0x90180007},
                                       {Status::outOfMemory, 0x90180002},
                                       {Status::unsupported, 0x9018000b}}) {
        kdrl::answer = status;
        EXPECT_EQ(Session(kLumo12TonesAlgorithm, kAudio).opened, code);
        // The engine must accept the create so that the same status can then be met in write and
        // end.
        kdrl::answer = Status::ok;
        Session session(kLumo12TonesAlgorithm, kAudio);
        kdrl::answer = status;
        EXPECT_EQ(session.write(Bytes(2)), code);
        EXPECT_EQ(session.end(), code);
    }
}

}  // namespace
}  // namespace zpsdk
