#include "whole_module/driver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "qelt/qelt_fingerprint/qelt_fingerprint.h"
#include "support/digest.h"

namespace test {
namespace {

using namespace zpsdk;

// Where its leading silence ends depends on the writes.
constexpr std::size_t kTessimoLeadIn = 4096;

// The digests are of outputs that agreed with separate models of each algorithm. Whatever changes
// one changes what is already stored, so it changes only for a reason stated with it.
constexpr auto kAlgorithms = std::to_array<Algorithm>({
    {"QUOR-Q-1.5s-LQ", 0, 4s, 0xd5c998d29705ea7d, 0x8cbd1df5070a15fb},
    {"QUOR-Q-3s-VLQ", 0, 4s, 0xaadf98b9b383f763, 0xd7382572eb26f6af},
    {"QUOR-Q-3s-LQ", 0, 4s, 0xc43be004abe8812f, 0x6a3b3bb5263df719},
    {"QUOR-Q-3s-MQ", 0, 7s, 0xf035a11dba2b7842, 0x7eb1f057bf790470},
    {"QUOR-Q-3s-HQ", 0, 4s, 0x30a461902dd85aea, 0x152ad37d19a2da1e},
    {"QUOR-Q-3s-VHQ", 0, 4s, 0xd86782fc1b5b8b7f, 0x735e93f97b695e62},
    {"QUOR-Q-6s-MQ", 0, 7s, 0xf7a7d13adfd78bed, 0x692a084c643c07da},
    {"QUOR-R", 0, 7s, 0x1b2000c3aea4791c, 0x67a60995c0b8cc99},
    {"MicroQUOR-Q", 0, 4s, 0xf48f9389243b6b50, 0x823259d6dfb2f0f},
    {"NanoQUOR-Q", 0, 4s, 0x2939938f99db2097, 0xcc871da90a7396e},
    {"Tessimo-Q", 0, 15s, 0x38f52a6809449f11, 0x9594b94b65f754ee, kTessimoLeadIn},
    {"Tessimo-R", 0, 6s, 0x15f2fe076e69f410, 0x6187c3844731c07d, kTessimoLeadIn},
    {"TVR5", 0, 8s, 0x3d754d6c0661d66a, 0x19b16e531f7df78d},
    {"FEXModule", 0, 8s, 0x490458b522f1f180, 0xb98ffc24c8c88267},
    {"Chroma", 0, 8s, 0x24d7a359c96c48ee, 0x9bdd136f58d8bf63},
    {"QUOR generator", 9, 2s, 0x861c77175ac41639, 0x6d9ea76498484f6c},
    {"QUOR-Match-Std", 10, 4s, 0x8ce15adfa73a8be8, 0x688e105e8a456f1a},
    {"QUOR-Match-Magic", 11, 4s, 0x1f87dd9aaf30ad4a, 0x406bfa60ca3fd288},
    {"Kelbrand", 13, 7s, 0xa99f1a327d8f7f5d, 0xa99f1a327d8f7f5d},
    {"FEXModule AUID", 21, 8s, 0x7e9b7c63c6b27c64, 0x9483cfc25992273b},
    {"ACR 31", 31, 3s, 0x8af390ffc76b2da6, 0x60925f332f9ce77},
    {"ACR 32", 32, 1s, 0x8af390ffc76b2da6, 0x60925f332f9ce77},
    {"ACR 33", 33, 3s, 0xdbf8c03daa7eb2fa, 0xc2f2166704c46004},
    {"ACR 34", 34, 8s, 0x44e83585c574976f, 0xd69e2f93ae51419c},
    {"fake", 99, 4s, 0x999dae58eb28b37e, 0xbe3bf4fc9c619cd4},
});

void note(Outcome& outcome, ResultCode code) {
    if (outcome.firstFailure == kOk) {
        outcome.firstFailure = code;
    }
}

void absorb(Outcome& outcome, ByteSpan bytes) {
    outcome.size += bytes.size();
    outcome.digest = digestOf(bytes, outcome.digest);
}

// The times of a "FINGERPRINT" document are all that stands between its start tag and "AUDIO".
void absorbText(Outcome& outcome, const char* document) {
    std::string_view text = document != nullptr ? document : "";
    if (const auto audio = text.find("<AUDIO>"); audio != std::string_view::npos) {
        absorb(outcome, bytesOf(std::span(text).first(text.find('>', text.find("<FINGERPRINT")))));
        text.remove_prefix(audio);
    }
    absorb(outcome, bytesOf(std::span(text)));
}

template <typename Write>
void writeAll(Outcome& outcome, ByteSpan pcm, std::size_t writeSize, Write write) {
    for (std::size_t at = 0; at < pcm.size(); at += writeSize) {
        note(outcome, write(&pcm[at], std::min(writeSize, pcm.size() - at)));
    }
}

Outcome runThroughExports(const RunningModule& module, const Algorithm& algorithm,
                          const Input& input, std::size_t writeSize) {
    Outcome outcome;
    DspFeatureHandle* stream = nullptr;
    note(outcome,
         zpsdk_dsp_feature_audio_begin(module.user, algorithm.label, input.rate, 16, 2, &stream));
    if (stream == nullptr) {
        return outcome;
    }
    const auto write = [&](const void* data, std::size_t size) {
        return zpsdk_dsp_feature_audio_write(stream, data, size, nullptr);
    };
    const ByteSpan pcm = input.pcm;
    writeAll(outcome, pcm.first(algorithm.leadIn), algorithm.leadIn, write);
    writeAll(outcome, pcm.subspan(algorithm.leadIn), writeSize, write);
    note(outcome, zpsdk_dsp_feature_end_of_write(stream));
    const char* text = nullptr;
    note(outcome, zpsdk_dsp_feature_retrieve_data(stream, &outcome.endFlags, &text));
    absorbText(outcome, text);
    note(outcome, zpsdk_dsp_feature_release(stream));
    return outcome;
}

class FrameworkRun {
public:
    Outcome run(std::uint32_t internalId, const Input& input, std::size_t writeSize) {
        const AudioFormat audio{input.rate, SampleFormat::signed16, 2};
        const BlockReceiver receiver{receive, this};
        const bool takesFrames = internalId == 13;
        note(outcome_, takesFrames ? qelt_fingerprint_create_frames(
                                         internalId, {audio.sampleFormat, FrameKind::first},
                                         receiver, OutPtr(session_))
                                   : qelt_fingerprint_create(internalId, audio, 0, receiver,
                                                             OutPtr(session_)));
        if (session_ == nullptr) {
            return outcome_;
        }
        writeAll(outcome_, input.pcm, takesFrames ? audio.bytesPerSecond() / 10 : writeSize,
                 [&](const void* data, std::size_t size) {
                     return takesFrames
                                ? qelt_fingerprint_write_frames(session_.get(), {data, 1, 1}, 0,
                                                                nullptr)
                                : qelt_fingerprint_write(session_.get(), data, size, 0, nullptr);
                 });
        finish();
        return outcome_;
    }

private:
    static void receive(void* self, FingerprintSession* /*session*/, BlockPtr block) {
        auto& run = *static_cast<FrameworkRun*>(self);
        absorb(run.outcome_, block->data);
        if (block->record->kind != AlgorithmKind::classifier) {
            run.blocks_.at(run.blockCount_) = std::move(block);
            ++run.blockCount_;
        } else if (block->sequence == 1) {
            const char* answer = nullptr;
            note(run.outcome_,
                 qelt_fingerprint_block_data_info(block.get(), kChannelChangeKey, &answer));
            absorbText(run.outcome_, answer);
        }
    }

    void finish() {
        if (session_->record->end_of_write != nullptr) {
            note(outcome_, qelt_fingerprint_end_of_write(session_.get(), &outcome_.endFlags));
        }
        if (session_->record->build_output != nullptr) {
            std::array<FingerprintBlock*, kMaxBlocks> list{};
            std::ranges::transform(blocks_, list.begin(), &BlockPtr::get);
            HostText text;
            std::uint64_t size = 0;
            note(outcome_, qelt_fingerprint_retrieve(session_.get(), {list.data(), blockCount_},
                                                     nullptr, OutPtr(text), &size));
            absorbText(outcome_, text.get());
        }
    }

    static constexpr std::size_t kMaxBlocks = 1024;

    Outcome outcome_;
    SessionPtr session_;
    std::array<BlockPtr, kMaxBlocks> blocks_;
    std::size_t blockCount_ = 0;
};

}  // namespace

std::span<const Algorithm> allAlgorithms() {
    return kAlgorithms;
}

std::string EachAlgorithm::name(const testing::TestParamInfo<Algorithm>& info) {
    std::string name = info.param.label;
    std::ranges::replace_if(
        name, [](char c) { return std::isalnum(c) == 0; }, '_');
    return name;
}

void PrintTo(const Algorithm& algorithm, std::ostream* out) {
    *out << algorithm.label;
}

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << "flags " << outcome.endFlags << ", " << outcome.size << " bytes with digest "
         << std::hex << outcome.digest << ", first failure 0x" << outcome.firstFailure << std::dec;
}

Input inputFor(const Algorithm& algorithm, std::uint32_t rate) {
    const Seconds tune = algorithm.length * 0.45;
    const auto channel = [&](std::uint32_t seed) {
        return joined({music(tune, rate, seed), silence(algorithm.length * 0.1, rate),
                       music(tune, rate, seed + 1)});
    };
    return {rate, pcm16(interleaved({channel(1), channel(3)}))};
}

// ACR's content check compares the 6 s before each short gap with the 2 s after it: it finds a
// change at the first gap and none at the second. The last second is long enough a silence for
// the QUOR engines to find silent frames.
Input knownInput(std::uint32_t rate) {
    const Signal gap = silence(300ms, rate);
    const auto channel = [&](std::uint32_t seed) {
        return joined({plucks(7s, rate, seed, 0), gap, plucks(3.7s, rate, seed + 1, 3), gap,
                       plucks(7.7s, rate, seed + 2, 0), silence(1s, rate)});
    };
    return {rate, pcm16(interleaved({channel(1), channel(11)}))};
}

Outcome runStream(const RunningModule& module, const Algorithm& algorithm, const Input& input,
                  std::size_t writeSize) {
    return algorithm.internalId == 0 ? runThroughExports(module, algorithm, input, writeSize)
                                     : FrameworkRun().run(algorithm.internalId, input, writeSize);
}

}  // namespace test
