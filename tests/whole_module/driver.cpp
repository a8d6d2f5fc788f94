#include "whole_module/driver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "qelt/qelt_fingerprint/qelt_fingerprint.h"

namespace test {
namespace {

using namespace zpsdk;

// Where its leading silence ends depends on the writes.
constexpr std::size_t kTessimoLeadIn = 4096;

constexpr auto kAlgorithms = std::to_array<Algorithm>({
    {"QUOR-Q-1.5s-LQ", 0, 4s},
    {"QUOR-Q-3s-VLQ", 0, 4s},
    {"QUOR-Q-3s-LQ", 0, 4s},
    {"QUOR-Q-3s-MQ", 0, 7s},
    {"QUOR-Q-3s-HQ", 0, 4s},
    {"QUOR-Q-3s-VHQ", 0, 4s},
    {"QUOR-Q-6s-MQ", 0, 7s},
    {"QUOR-R", 0, 7s},
    {"MicroQUOR-Q", 0, 4s},
    {"NanoQUOR-Q", 0, 4s},
    {"Tessimo-Q", 0, 15s, kTessimoLeadIn},
    {"Tessimo-R", 0, 6s, kTessimoLeadIn},
    {"TVR5", 0, 8s},
    {"FEXModule", 0, 8s},
    {"Chroma", 0, 8s},
    {"QUOR generator", 9, 2s},
    {"QUOR-Match-Std", 10, 4s},
    {"QUOR-Match-Magic", 11, 4s},
    {"Kelbrand", 13, 7s},
    {"FEXModule AUID", 21, 8s},
    {"ACR 31", 31, 3s},
    {"ACR 32", 32, 1s},
    {"ACR 33", 33, 3s},
    {"ACR 34", 34, 8s},
    {"fake", 99, 4s},
});

void note(Outcome& outcome, ResultCode code) {
    if (outcome.firstFailure == kOk) {
        outcome.firstFailure = code;
    }
}

// FNV-1a, from a start of 0.
void absorb(Outcome& outcome, ByteSpan bytes) {
    outcome.size += bytes.size();
    for (const std::uint8_t byte : bytes) {
        outcome.digest = (outcome.digest ^ byte) * 0x100000001b3;
    }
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
            run.blocks_.at(run.blockCount_++) = std::move(block);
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

    static constexpr std::size_t kMaxBlocks = 256;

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

Outcome runStream(const RunningModule& module, const Algorithm& algorithm, const Input& input,
                  std::size_t writeSize) {
    return algorithm.internalId == 0 ? runThroughExports(module, algorithm, input, writeSize)
                                     : FrameworkRun().run(algorithm.internalId, input, writeSize);
}

}  // namespace test
