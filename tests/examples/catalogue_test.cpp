// zpdsp's catalogue against the module: every row opens at the rates it gives and at no other, and
// gives a result at its least audio and none just below it, written as zpdsp writes it; a row whose
// least is kept for each rate gives one for longer streams too.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "catalogue.h"
#include "support/module.h"
#include "support/signals.h"
#include "support/test_name.h"

namespace example {

// For gtest's messages.
void PrintTo(const Algorithm& algorithm, std::ostream* out) {
    *out << algorithm.name;
}

}  // namespace example

namespace {

using namespace test;
using example::Algorithm;

// The rates a user is likely to have, and a few that only a rule takes or refuses.
constexpr auto kCommonRates =
    std::to_array<std::uint32_t>({8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000,
                                  64000, 88200, 96000, 176400, 192000});
constexpr auto kOddRates =
    std::to_array<std::uint32_t>({86, 87, 100, 7000, 12345, 44000, 100000, 500000});

// Frames in one write to a feature stream. It bounds the size of a write and not the stream, since
// the loop in `fingerprints` goes on until the audio is used up.
constexpr std::size_t kFramesPerWrite = 4096;
constexpr std::size_t kFramesPerClassifierWrite = 256;

// The classifier is the one row told apart by its name. It is driven through the interface table
// and a callback, the other rows through the feature calls.
bool isClassifier(const Algorithm& algorithm) {
    return algorithm.name == example::kClassifierName;
}

// Audible everywhere, with channels that differ.
Bytes sound(std::uint32_t rate, std::uint32_t channels, std::size_t frames) {
    // The cast makes this a floating-point division; in integers, 4410 frames at 44100 Hz would
    // give 0 seconds instead of 0.1.
    const Seconds length{static_cast<double>(frames) / rate};
    Signal samples = noise(length, rate);
    if (channels == 2) {
        samples = interleaved({samples, noise(length, rate, 0.5, 2)});
    }
    // A length in seconds need not come back as the same number of frames, so the signal is cut or
    // filled to the exact count. The tests at the least length depend on that, since one frame may
    // decide them.
    samples.resize(frames * channels);
    return pcm16(samples);
}

class Module {
public:
    // Tells whether the module takes this rate and channel count, without writing any audio. A
    // refusal is an answer here and not a failure, so nothing is expected of the result.
    bool opens(const Algorithm& algorithm, std::uint32_t rate, std::uint32_t channels) {
        if (isClassifier(algorithm)) {
            Listener listener{module_.table};
            const bool opened = listener.open(rate, channels);
            listener.close();
            return opened;
        }
        DspFeatureHandle* stream = nullptr;
        const bool opened = zpsdk_dsp_feature_audio_begin(module_.user, algorithm.name, rate, 16,
                                                          channels, &stream) == ZPSDK_SUCCESS;
        // Runs after a refusal too; `stream` starts as null so that it never holds an
        // indeterminate value here.
        zpsdk_dsp_feature_release(stream);
        return opened;
    }

    // As zpdsp has it: a text, or for the classifier a class.
    bool givesResult(const Algorithm& algorithm, std::uint32_t rate, std::uint32_t channels,
                     const Bytes& pcm) const {
        return isClassifier(algorithm) ? classifies(rate, channels, pcm)
                                       : fingerprints(algorithm.name, rate, channels, pcm);
    }

private:
    // Collects what the classifier reports during one session. Its own address goes to the module
    // as the callback's argument, so a listener must stay where it is from `open` until `close`
    // has returned.
    struct Listener {
        const zpsdk_dsp_interface* table;
        DspInterfaceHandle* session = nullptr;
        bool heard = false;

        bool open(std::uint32_t rate, std::uint32_t channels) {
            return table->create_pcm_session(ZPSDK_DSP_ID_ACR_CHANNEL_AND_CONTENT, rate,
                                             ZPSDK_DSP_FORMAT_SIGNED_16, channels, 0, receive, this,
                                             &session) == ZPSDK_SUCCESS;
        }

        void close() const { table->release_session(session); }

        // Static, because the table takes a plain function pointer; the listener comes back
        // through `self`.
        static void receive(void* self, DspInterfaceHandle* /*session*/, FingerprintBlock* block) {
            auto& listener = *static_cast<Listener*>(self);
            const char* name = nullptr;
            listener.table->data_info_by_key(block, ZPSDK_DSP_DATAINFO_CLASS, &name);
            // Once true, `heard` stays true: a later block of the "none" class, or one without a
            // class, doesn't undo an earlier finding.
            listener.heard |= name != nullptr && std::strcmp(name, "0_fp_classification_none") != 0;
            // The block is freed last, when `name`, which was got from it, is no longer needed.
            listener.table->free_block(block);
        }
    };

    bool classifies(std::uint32_t rate, std::uint32_t channels, const Bytes& pcm) const {
        Listener listener{module_.table};
        EXPECT_TRUE(listener.open(rate, channels));
        // In bytes: 256 frames of two-byte samples make 512 for mono and 1024 for stereo. A step
        // is always a whole number of frames, so no write splits one.
        const std::size_t step = kFramesPerClassifierWrite * 2 * channels;
        for (std::size_t at = 0; at < pcm.size(); at += step) {
            std::uint8_t complete = 0;
            EXPECT_EQ(module_.table->write_pcm(listener.session, pcm.data() + at,
                                               std::min(step, pcm.size() - at), 0, &complete),
                      ZPSDK_SUCCESS);
        }
        // The session is closed before `heard` is read, so a class reported while it is being
        // released counts as well.
        listener.close();
        return listener.heard;
    }

    bool fingerprints(const char* name, std::uint32_t rate, std::uint32_t channels,
                      const Bytes& pcm) const {
        DspFeatureHandle* stream = nullptr;
        EXPECT_EQ(zpsdk_dsp_feature_audio_begin(module_.user, name, rate, 16, channels, &stream),
                  ZPSDK_SUCCESS);
        // In bytes, as in `classifies`: 4096 stereo frames are 16384. The last write takes what is
        // left, which may be less.
        const std::size_t step = kFramesPerWrite * 2 * channels;
        for (std::size_t at = 0; at < pcm.size(); at += step) {
            std::uint8_t complete = 0;
            EXPECT_EQ(zpsdk_dsp_feature_audio_write(stream, pcm.data() + at,
                                                    std::min(step, pcm.size() - at), &complete),
                      ZPSDK_SUCCESS);
        }
        // The end must be announced before the result is asked for, since a short stream gets its
        // result from what is done at its end.
        EXPECT_EQ(zpsdk_dsp_feature_end_of_write(stream), ZPSDK_SUCCESS);
        const char* text = nullptr;
        zpsdk_dsp_feature_retrieve_data(stream, nullptr, &text);
        // Whether there is a text is noted before the release, so that `text` isn't used once its
        // stream has gone.
        const bool made = text != nullptr;
        zpsdk_dsp_feature_release(stream);
        return made;
    }

    RunningModule module_;
};

class EveryRow : public testing::TestWithParam<Algorithm> {
protected:
    // Those of the common rates that the row takes, and its own.
    std::set<std::uint32_t> ratesTaken() const {
        // The row's own rates go in without asking `takesRate`, so a row that lists a rate and
        // then refuses it fails in the tests. The set drops the duplicates.
        std::set<std::uint32_t> rates(GetParam().rates.begin(), GetParam().rates.end());
        for (const std::uint32_t rate : kCommonRates) {
            if (example::takesRate(GetParam(), rate)) {
                rates.insert(rate);
            }
        }
        return rates;
    }

    Module module;
};

TEST_P(EveryRow, OpensAtTheRatesItGivesAndAtNoOther) {
    std::set<std::uint32_t> rates(kCommonRates.begin(), kCommonRates.end());
    rates.insert(kOddRates.begin(), kOddRates.end());
    rates.insert(GetParam().rates.begin(), GetParam().rates.end());
    for (const std::uint32_t rate : rates) {
        for (const std::uint32_t channels : {1, 2}) {
            // Compared for equality, so a row that opens at a rate it doesn't give fails just as
            // one that refuses a rate it gives.
            EXPECT_EQ(module.opens(GetParam(), rate, channels),
                      example::takesRate(GetParam(), rate))
                << rate << " Hz, " << channels << " channels";
        }
    }
}

// Adds nothing to `EveryRow`; as a suite of its own it can be instantiated with fewer rows.
class EveryRowWithAudio : public EveryRow {};

TEST_P(EveryRowWithAudio, GivesAResultAtItsLeastAudioAndNoneJustBelow) {
    for (const std::uint32_t rate : ratesTaken()) {
        for (const std::uint32_t channels : {1, 2}) {
            const std::uint64_t least = example::leastFrames(GetParam(), rate, channels);
            const Bytes enough = sound(rate, channels, least);
            EXPECT_TRUE(module.givesResult(GetParam(), rate, channels, enough))
                << least << " frames at " << rate << " Hz, " << channels << " channels";
            // The figures that hold at every rate are rounded up to 10 ms, the others are exact.
            const std::uint64_t less = GetParam().leastMs != 0 ? rate / 100 : 1;
            // The lengths are unsigned, so without this check a least of no more than `less` would
            // wrap round or leave an empty stream. At 44100 Hz `less` is 441 frames for a row with
            // `leastMs`, so a least of 22050 is tried again at 21609.
            if (least > less) {
                // The shorter stream is the start of the longer one, so the length is all that
                // differs between the two results.
                Bytes tooLittle = enough;
                tooLittle.resize((least - less) * 2 * channels);
                EXPECT_FALSE(module.givesResult(GetParam(), rate, channels, tooLittle))
                    << least - less << " frames at " << rate << " Hz, " << channels << " channels";
            }
        }
    }
}

// Where the padding at the end shrinks as the stream grows, a length may give no result where a
// shorter one gives one, so zpdsp's sentence promises one for every stream from the least.
class EveryRowWithATable : public EveryRow {};

TEST_P(EveryRowWithATable, GivesAResultForEveryLongerStream) {
    constexpr std::uint32_t kStepsPerSecond = 20;
    constexpr std::uint32_t kSteps = 30;
    for (const std::uint32_t rate : ratesTaken()) {
        for (const std::uint32_t channels : {1, 2}) {
            const std::uint64_t least = example::leastFrames(GetParam(), rate, channels);
            // A twentieth of a second, rounded down: 2205 frames at 44100 Hz, 551 at 11025 Hz.
            // Thirty steps reach 1.5 seconds past the least.
            const std::uint64_t step = rate / kStepsPerSecond;
            // Made once at the greatest length; each stream tried is a beginning of it, which
            // saves making the noise thirty times.
            const Bytes longest = sound(rate, channels, least + kSteps * step);
            for (std::uint64_t frames = least + step; frames <= least + kSteps * step;
                 frames += step) {
                const Bytes some(longest.begin(), longest.begin() + frames * 2 * channels);
                EXPECT_TRUE(module.givesResult(GetParam(), rate, channels, some))
                    << frames << " frames at " << rate << " Hz, " << channels << " channels";
            }
        }
    }
}

std::string nameOf(const testing::TestParamInfo<Algorithm>& row) {
    return testNameOf(row.param.name);
}

std::vector<Algorithm> withAudio() {
    std::vector<Algorithm> rows;
    std::ranges::copy_if(example::allAlgorithms(), std::back_inserter(rows), example::takesAudio);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryRow, testing::ValuesIn(example::allAlgorithms()), nameOf);
// The rows whose least is looked up in a table by rate. Rows with one figure for all rates have an
// empty table and are left out.
std::vector<Algorithm> withATable() {
    std::vector<Algorithm> rows;
    std::ranges::copy_if(example::allAlgorithms(), std::back_inserter(rows),
                         [](const Algorithm& row) { return !row.table.empty(); });
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryRowWithAudio, testing::ValuesIn(withAudio()), nameOf);
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryRowWithATable, testing::ValuesIn(withATable()), nameOf);

}  // namespace
