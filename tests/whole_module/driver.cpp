#include "whole_module/driver.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "qelt/qelt_fingerprint/qelt_fingerprint.h"
#include "support/digest.h"
#include "support/test_name.h"

namespace test {
namespace {

using namespace zpsdk;

// Where its leading silence ends depends on the writes.
constexpr std::size_t kTessimoLeadIn = 4096;

// The digests are of today's outputs, from code whose outputs agreed with independent models of
// each algorithm on real recordings; the signals were chosen afterwards. Whatever changes one
// changes what is already stored, so it changes only for a reason stated with it.
// clang-format off
constexpr auto kAlgorithms = std::to_array<Algorithm>({
    {"QUOR-Q-1.5s-LQ", 0, 4s,
        {0x2f9ced54ed3fb3f6, 0xd92f994bf8fa2f}, {0x6206fa4270257218, 0x5cf9dee91bb1a6cb}},
    {"QUOR-Q-3s-VLQ", 0, 4s,
        {0x72e79ac94cacca92, 0xd986bb41c977d1c9}, {0x8431e15c591303ef, 0xf42685b22ea00fc0}},
    {"QUOR-Q-3s-LQ", 0, 4s,
        {0x343a666e5d55c7da, 0xb1d13198cf4052a8}, {0xc15c21763dfe9ee2, 0xc80f625e81221e80}},
    {"QUOR-Q-3s-MQ", 0, 7s,
        {0x4635fe5fb5eaa8c8, 0x5fa2a0e90528f710}, {0x2337d86ec8e6bdc9, 0x60c6a5e636f26324}},
    {"QUOR-Q-3s-HQ", 0, 4s,
        {0x6fcf7202ce4b6fa6, 0x6bb72a6452537d8a}, {0xa4b0d344d97aa3b9, 0x4193fef28928c9f2}},
    {"QUOR-Q-3s-VHQ", 0, 4s,
        {0x3b152f387ce16a91, 0x463e2729cf8a2eb1}, {0x47f1aec3d71ae5b3, 0x64d4ec1ab9c95086}},
    {"QUOR-Q-6s-MQ", 0, 7s,
        {0xd881b363403c701c, 0x61254153d377b814}, {0x4bfbddd220bcc08e, 0x5e8fa80ed8a3b425}},
    {"QUOR-R", 0, 7s,
        {0xb1786af193d1f55b, 0x6b527dc85b47d801}, {0x51ada10af64bfe61, 0xea1e32c28de313e5}},
    {"MicroQUOR-Q", 0, 4s,
        {0xcfb72e3393d7c3ca, 0x6fe138cb0814a46b}, {0x8c87e8701997cebe, 0xec1223d3fed77141}},
    {"NanoQUOR-Q", 0, 4s,
        {0x3bcc15bead188f79, 0x5dbdfc4cfb85cb0b}, {0x5291b34c938f7542, 0xb64f4a02a0981e88}},
    {"Tessimo-Q", 0, 15s,
        {0xa1c04b56b1ef5fe0, 0xdd53f1616c689af3}, {0x2ae61afb66c7cdf7, 0xef7514bb4970d844},
        kTessimoLeadIn},
    {"Tessimo-R", 0, 6s,
        {0x5e1b6d7cc584282d, 0x60f4755ad176c5a0}, {0xcd5e3b5aa8b4e1d6, 0xcbe72fddb7b06087},
        kTessimoLeadIn},
    {"TVR5", 0, 8s,
        {0x48892dfdb19350c8, 0x1f6544c694f8a430}, {0xbeda6819ccb38276, 0x8eac43bbac6e7c0d}},
    {"FEXModule", 0, 8s,
        {0x61d367f38e94bab9, 0x3bde62f98193eda9}, {0x2d6102f89109124b, 0x8e94faea30708b3d}},
    {"Chroma", 0, 8s,
        {0x8cbcf25126f5b185, 0x3053552b218e48bd}, {0xfbb3ec4bb912187e, 0x6934e6da3b6d4c9c}},
    {"QUOR generator", 9, 2s,
        {0x6208ba47a39f1445, 0x279ae7736458250}, {0xc4b6f59d2a8d99d3, 0x642e595215fe7ba1}},
    {"QUOR-Match-Std", 10, 4s,
        {0xb88c8c19f6f6850d, 0x25824815e076c652}, {0xc1159504c5ec6528, 0x788d8cfd154fe1bc}},
    {"QUOR-Match-Magic", 11, 4s,
        {0x36bb366dda5f2473, 0xaa602d7f9f56b3e8}, {0x51410ab758680f24, 0xb7ef23040e878412}},
    {"Kelbrand", 13, 7s,
        {0xa99f1a327d8f7f5d, 0xa99f1a327d8f7f5d}, {0x3dfb503cc1738a95, 0x3dfb503cc1738a95}},
    {"FEXModule AUID", 21, 8s,
        {0x96e986b97ea433b3, 0x2e257503ac54b136}, {0xbde60b7b220f704b, 0x4e26441ffdeb97c2}},
    {"ACR 31", 31, 3s,
        {0x6e512b1934155467, 0xd64b35459cedc2cf}, {0xda7b43995dc541b5, 0xae453d2cfe004ec0}},
    {"ACR 32", 32, 1s,
        {0x6e512b1934155467, 0xd64b35459cedc2cf}, {0xda7b43995dc541b5, 0xae453d2cfe004ec0}},
    {"ACR 33", 33, 3s,
        {0x73f810997c26fc84, 0x561060e45bad4742}, {0x48aae17e9befdd85, 0x239d634b3dc2b5b6}},
    {"ACR 34", 34, 8s,
        {0xe732d639133dbee5, 0x3d112b26834be4e}, {0x625eacd55672143b, 0xf5933db7692f90b0}},
    {"fake", 99, 4s,
        {0x999dae58eb28b37e, 0xbe3bf4fc9c619cd4}, {0x9cec831d1bc12637, 0x8e26d8ba0ab60e73}},
});
// clang-format on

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

    // The generator gives a block for every 1024 frames: over 4000 for longInput at 44100 Hz.
    static constexpr std::size_t kMaxBlocks = 8192;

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
    return testNameOf(info.param.label);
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

// Each part outlasts the memory that it is there to fill. ACR closes a gap after 30 s at most
// and takes 10 s of quiet for background, TVR5's long-term tempo keeps a tenth of what it held
// 17 s before, and FEXModule blends each 8 s tempo histogram into the ones before it.
Input longInput(std::uint32_t rate) {
    const auto channel = [&](std::uint32_t seed) {
        // A steady tempo settles. After a gap long enough to be a change whatever follows it, a
        // slower tempo takes over.
        const Signal tempi =
            joined({plucks(14s, rate, seed), silence(3s, rate), plucks(14s, rate, seed + 1, 1, 3)});
        // A hiss outlasts the longest gap. Quiet notes come into it a second before 10 s of it
        // have passed, so that their heads are sound at first and background after.
        const Signal quiet =
            mixed({noise(54s, rate, 1.0 / 64, seed + 2),
                   joined({silence(9s, rate), scaled(plucks(13s, rate, seed + 3, 0, 6), 0.25F)})});
        // Sound rises out of it, with a gap short enough for ACR to compare its sides.
        const Signal rise = joined({plucks(8s, rate, seed + 4), silence(1.5s, rate),
                                    plucks(4s, rate, seed + 5, 5), silence(1s, rate)});
        return joined({tempi, quiet, rise});
    };
    return {rate, pcm16(interleaved({channel(27), channel(37)}))};
}

Outcome runStream(const RunningModule& module, const Algorithm& algorithm, const Input& input,
                  std::size_t writeSize) {
    return algorithm.internalId == 0 ? runThroughExports(module, algorithm, input, writeSize)
                                     : FrameworkRun().run(algorithm.internalId, input, writeSize);
}

}  // namespace test
