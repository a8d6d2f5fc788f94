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
    {"QUOR-Q-1.5s-LQ", 0, 4s, 0x2f9ced54ed3fb3f6, 0xd92f994bf8fa2f},
    {"QUOR-Q-3s-VLQ", 0, 4s, 0x72e79ac94cacca92, 0xd986bb41c977d1c9},
    {"QUOR-Q-3s-LQ", 0, 4s, 0x343a666e5d55c7da, 0xb1d13198cf4052a8},
    {"QUOR-Q-3s-MQ", 0, 7s, 0x4635fe5fb5eaa8c8, 0x5fa2a0e90528f710},
    {"QUOR-Q-3s-HQ", 0, 4s, 0x6fcf7202ce4b6fa6, 0x6bb72a6452537d8a},
    {"QUOR-Q-3s-VHQ", 0, 4s, 0x3b152f387ce16a91, 0x463e2729cf8a2eb1},
    {"QUOR-Q-6s-MQ", 0, 7s, 0xd881b363403c701c, 0x61254153d377b814},
    {"QUOR-R", 0, 7s, 0xb1786af193d1f55b, 0x6b527dc85b47d801},
    {"MicroQUOR-Q", 0, 4s, 0xcfb72e3393d7c3ca, 0x6fe138cb0814a46b},
    {"NanoQUOR-Q", 0, 4s, 0x3bcc15bead188f79, 0x5dbdfc4cfb85cb0b},
    {"Tessimo-Q", 0, 15s, 0xa1c04b56b1ef5fe0, 0xdd53f1616c689af3, kTessimoLeadIn},
    {"Tessimo-R", 0, 6s, 0x5e1b6d7cc584282d, 0x60f4755ad176c5a0, kTessimoLeadIn},
    {"TVR5", 0, 8s, 0x48892dfdb19350c8, 0x1f6544c694f8a430},
    {"FEXModule", 0, 8s, 0x61d367f38e94bab9, 0x3bde62f98193eda9},
    {"Chroma", 0, 8s, 0x8cbcf25126f5b185, 0x3053552b218e48bd},
    {"QUOR generator", 9, 2s, 0x6208ba47a39f1445, 0x279ae7736458250},
    {"QUOR-Match-Std", 10, 4s, 0xb88c8c19f6f6850d, 0x25824815e076c652},
    {"QUOR-Match-Magic", 11, 4s, 0x36bb366dda5f2473, 0xaa602d7f9f56b3e8},
    {"Kelbrand", 13, 7s, 0xa99f1a327d8f7f5d, 0xa99f1a327d8f7f5d},
    {"FEXModule AUID", 21, 8s, 0x421ea64b01a8f24c, 0xd378bcbf5c940c11},
    {"ACR 31", 31, 3s, 0x6e512b1934155467, 0xd64b35459cedc2cf},
    {"ACR 32", 32, 1s, 0x6e512b1934155467, 0xd64b35459cedc2cf},
    {"ACR 33", 33, 3s, 0x73f810997c26fc84, 0x561060e45bad4742},
    {"ACR 34", 34, 8s, 0xe732d639133dbee5, 0x3d112b26834be4e},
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
        return joined({plucks(7s, rate, seed, 6), gap, plucks(3.7s, rate, seed + 1, 0), gap,
                       plucks(7.7s, rate, seed + 2, 5), silence(1s, rate)});
    };
    return {rate, pcm16(interleaved({channel(7), channel(17)}))};
}

Outcome runStream(const RunningModule& module, const Algorithm& algorithm, const Input& input,
                  std::size_t writeSize) {
    return algorithm.internalId == 0 ? runThroughExports(module, algorithm, input, writeSize)
                                     : FrameworkRun().run(algorithm.internalId, input, writeSize);
}

}  // namespace test
