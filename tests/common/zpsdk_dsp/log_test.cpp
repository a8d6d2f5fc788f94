/*
 * Checks what the module writes to its error log, by driving streams through the exported calls
 * while a LogCapture collects the lines. A stream that succeeds must leave the log empty. For a
 * refused call, the tests compare the error numbers in the lines, the order of the sources that
 * wrote them and the source line numbers they carry. The two string helpers take captured lines
 * apart by their spaces, so they depend on the field order of that text.
 */
#include <gmock/gmock.h>

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/log_capture.h"
#include "support/module.h"
#include "support/signals.h"

namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// "<source> <category> <code> <text>" -> "<source>"
std::string sourceOf(std::string_view line) {
    return std::string(line.substr(0, line.find(' ')));
}

// The number of the code that a line carries, whatever its package.
zpsdk_result numberOf(const std::string& line) {
    // The code is the third field: in "zpsdk_dsp_api 1 90a100c0 text" it starts at index 16, and
    // the mask leaves 0xc0. If nothing follows the code, substr stops at the end of the line.
    const std::size_t code = line.find(' ', line.find(' ') + 1) + 1;
    return std::stoul(line.substr(code, line.find(' ', code) - code), nullptr, 16) & 0xffff;
}

class ErrorLog : public testing::Test {
protected:
    // Runs before the module member is destroyed, so a stream left by a failed assertion is
    // released while the module still exists.
    ~ErrorLog() override { zpsdk_dsp_feature_release(stream); }

    // Overwrites the fixture's handle, so a stream that is open must be released before the next
    // begin.
    zpsdk_result begin(const char* algorithm, std::uint32_t rate, std::uint32_t bits = 16) {
        return zpsdk_dsp_feature_audio_begin(module.user, algorithm, rate, bits, 1, &stream);
    }

    RunningModule module;
    DspFeatureHandle* stream = nullptr;
};

TEST_F(ErrorLog, AWholeStreamOfTheCompactQueriesLogsNoError) {
    const Bytes pcm = pcm16(music(5s, 11025));
    for (const char* algorithm : {"MicroQUOR-Q", "NanoQUOR-Q"}) {
        SCOPED_TRACE(algorithm);
        const LogCapture log(ZPSDK_LOG_ERROR);
        ASSERT_EQ(begin(algorithm, 11025), ZPSDK_SUCCESS);
        std::uint8_t complete = 0;
        EXPECT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data(), pcm.size(), &complete),
                  ZPSDK_SUCCESS);
        EXPECT_EQ(zpsdk_dsp_feature_end_of_write(stream), ZPSDK_SUCCESS);
        const char* text = nullptr;
        EXPECT_EQ(zpsdk_dsp_feature_retrieve_data(stream, nullptr, &text), ZPSDK_SUCCESS);
        EXPECT_NE(text, nullptr);
        // Clears the member first, or the destructor would release the same handle again.
        EXPECT_EQ(zpsdk_dsp_feature_release(std::exchange(stream, nullptr)), ZPSDK_SUCCESS);
        EXPECT_THAT(log.lines, IsEmpty());
    }
}

// Each layer that the refusal passes logs it once, and nothing else is logged.
TEST_F(ErrorLog, ARefusedBeginLogsItsRefusalOnly) {
    for (const char* algorithm : {"Tessimo-Q", "TVR5", "FEXModule"}) {
        SCOPED_TRACE(algorithm);
        const LogCapture log(ZPSDK_LOG_ERROR);
        const zpsdk_result refusal = begin(algorithm, 0);
        ASSERT_TRUE(ZPSDK_IS_ERROR(refusal));
        ASSERT_THAT(log.lines, Not(IsEmpty()));
        for (const std::string& line : log.lines) {
            EXPECT_EQ(numberOf(line), refusal & 0xffff) << line;
        }
        std::vector<std::string> sources;
        // The refusal travels outwards, so the engine's line comes first and the export's last.
        for (const std::string& line : std::span(log.lines).last(3)) {
            sources.push_back(sourceOf(line));
        }
        EXPECT_THAT(sources, ElementsAre("qelt_fingerprint", "zpsdk_dsp_intf", "zpsdk_dsp_api"));
    }
}

TEST_F(ErrorLog, AnExportLogsEachFailureAtTheLineWhereItArose) {
    const LogCapture log(ZPSDK_LOG_ERROR);
    EXPECT_EQ(begin("", 8000), ZPSDK_DSP_INVALID_ARGUMENT);
    EXPECT_EQ(begin("QUOR-R", 8000, 24), ZPSDK_DSP_UNSUPPORTED);
    EXPECT_EQ(begin("Patch", 8000), 0x90a100c0);  // no engine, which the framework finds
    EXPECT_EQ(zpsdk_dsp_feature_audio_write(nullptr, "", 1, nullptr), ZPSDK_DSP_INVALID_ARGUMENT);
    EXPECT_EQ(zpsdk_dsp_feature_end_of_write(nullptr), ZPSDK_DSP_INVALID_ARGUMENT);

    std::vector<std::string> sources;
    std::vector<std::uint32_t> exportLines;
    for (std::size_t i = 0; i < log.lines.size(); ++i) {
        sources.push_back(sourceOf(log.lines[i]));
        if (sources.back() == "zpsdk_dsp_api") {
            exportLines.push_back(log.sourceLines[i]);
        }
    }
    // The third begin accounts for three of the seven lines, each other call for one.
    EXPECT_THAT(sources,
                ElementsAre("zpsdk_dsp_api", "zpsdk_dsp_api", "qelt_fingerprint", "zpsdk_dsp_intf",
                            "zpsdk_dsp_api", "zpsdk_dsp_api", "zpsdk_dsp_api"));
    // A set drops duplicates, so equal sizes mean that the five export lines came from five
    // different places.
    EXPECT_EQ(std::set(exportLines.begin(), exportLines.end()).size(), exportLines.size())
        << testing::PrintToString(exportLines);
}

}  // namespace
