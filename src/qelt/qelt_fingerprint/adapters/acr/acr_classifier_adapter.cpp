/*
 * Connects the audio classifier to the session interface through four records made from one
 * template. Creating a session builds a classifier, switches its two change detectors according to
 * Watch and keeps it in the session's state together with a running result. Each write feeds the
 * audio in hops and emits the earlier result as a block if the bytes of the result changed. Such a
 * block is later read back as text, without the session.
 */
#include "qelt/qelt_fingerprint/adapters/acr/acr_classifier_adapter.h"

#include <algorithm>
#include <cstring>

#include "qelt/qelt_fingerprint/adapters/acr/result_text.h"
#include "qelt/qelt_fingerprint/engines/acr/classifier.h"
#include "qelt/qelt_fingerprint/session/adapter.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

using namespace acr;

struct AcrAdapterState : AdapterState {
    static constexpr std::uint32_t kMagic = 0x48485959;  // "YYHH"
    static constexpr LogSource kSource{"classifier_acr/acr_classifier_adapter",
                                       Package::fingerprint};
    static constexpr ResultCode kWithoutState = kEngineFailed;

    ClassifierPtr classifier;
    // Lives from write to write, since acr_process updates it in place and classify compares it
    // with its value at the start of the call. Blocks carry its raw bytes, so it must stay
    // trivially copyable.
    AcrResult result;
    std::size_t hopBytes = 0;  // so that every chunk completes exactly one frame
    DecimalText hopText{};
};
using State = AcrAdapterState;

enum class Watch { channel, content, both };

// A chunk that completes no frame is no failure, as the last chunk of a write may be shorter than
// a hop. A status that isn't listed counts as a failure of the engine.
ResultCode codeOf(AcrStatus status) {
    switch (status) {
        case AcrStatus::ok:
        case AcrStatus::noFrame: return kOk;
        case AcrStatus::nullArgument: return kInvalidArgument;
        case AcrStatus::outOfMemory: return kOutOfMemory;
        default: return kEngineFailed;
    }
}

// Throws instead of returning a code, so it may be called only where a Failure is caught. Here
// that is below createState, like the other checks.
SampleCode sampleCodeOf(SampleFormat format) {
    switch (format) {
        case SampleFormat::unsigned8: return SampleCode::unsigned8;
        case SampleFormat::signed16: return SampleCode::signed16;
        case SampleFormat::float32: return SampleCode::float32;
        default: throw Failure{kUnsupported};
    }
}

HostPtr<State> makeState(const AudioFormat& audio) {
    // The classifier reads 16 bits of the channel count, and must not take 65537 for 1.
    const AcrSettings settings{std::min<std::uint32_t>(audio.channels, UINT16_MAX),
                               audio.sampleRate, sampleCodeOf(audio.sampleFormat),
                               static_cast<std::uint32_t>(audio.bytesPerSecond())};
    auto state = makeHost<State>();
    AcrStatus status = AcrStatus::ok;
    // The pointer gets its owner before the status is checked, so that whatever acr_create
    // returned is released if the next line throws.
    state->classifier.reset(acr_create(&settings, &status));
    requireOk(codeOf(status));

    // A hop of 100 frames in 16-bit stereo, at 4 bytes a frame, gives 400 bytes. The text form is
    // made once and kept in the state, because getInfo hands out a pointer to it.
    state->hopBytes = acr_get_hop_size(state->classifier.get()) * audio.bytesPerFrame();
    qelt_string_utoa(state->hopBytes, state->hopText.data(), state->hopText.size());
    return state;
}

template <Watch kWatch>
ResultCode create(const AudioFormat& audio, std::uint32_t /*flags*/, FingerprintSession* session) {
    return createState<State>(session, [&] {
        // The record that watches both transitions refuses a zero rate or channel count itself, as
        // an invalid argument. The others leave the answer to the status of acr_create.
        if (kWatch == Watch::both) {
            require(audio.sampleRate != 0 && audio.channels != 0, kInvalidArgument);
        }
        auto state = makeState(audio);
        AcrClassifier* classifier = state->classifier.get();
        // Each detector is named by the one value that turns it off: channel gives on and off,
        // content gives off and on, both gives on twice.
        requireOk(codeOf(acr_enable_channel_change(classifier, kWatch != Watch::content)));
        requireOk(codeOf(acr_enable_content_change(classifier, kWatch != Watch::channel)));
        return state;
    });
}

ResultCode destroy(FingerprintSession* session) {
    return session != nullptr ? slots::destroy<State>(session) : kOk;
}

ByteSpan bytesOfResult(const AcrResult& result) {
    return bytesOf(std::span(&result, 1));
}

// Callers rely on a block holding the record as it stood before the write that changed it.
void classify(FingerprintSession* session, State& state, ByteSpan data) {
    // With a hop of 400 bytes, a write of 1000 goes in as 400, 400 and 200. The loop advances by
    // the chunk's size, so it needs a hop above zero.
    const AcrResult before = state.result;
    while (!data.empty()) {
        const ByteSpan chunk = data.first(std::min(data.size(), state.hopBytes));
        requireOk(codeOf(acr_process(state.classifier.get(), &state.result, chunk)));
        data = data.subspan(chunk.size());
    }
    // The comparison comes after the whole write, so a write emits one block at most, however many
    // of its chunks changed the result. A change that is undone within the same write leaves no
    // trace.
    if (!std::ranges::equal(bytesOfResult(before), bytesOfResult(state.result))) {
        requireOk(fingerprint_emit_block(session, bytesOfResult(before), {}));
    }
}

ResultCode writePcm(FingerprintSession* session, ByteSpan data, std::uint64_t /*timestampUs*/,
                    bool& /*complete*/) {
    return catchingFailures(State::kSource, [&] {
        require(!data.empty(), kInvalidArgument);
        classify(session, stateOf<State>(session), data);
    });
}

// The answer points into the session's state and is valid no longer than that. The lookup in
// answerFrom runs only after the key and the session have passed their checks.
ResultCode getInfo(FingerprintSession* session, const char* key, const char*& text) {
    const char* hopText = nullptr;
    const ResultCode checked = catchingFailures(State::kSource, [&] {
        require(!qelt_string_is_empty(key), kInvalidArgument);
        hopText = stateOf<State>(session).hopText.data();
    });
    const InfoAnswer hopSize{kHopSizeKey, hopText};
    return checked != kOk ? checked : answerFrom({&hopSize, 1}, key, text);
}

ResultCode getDataInfo(const FingerprintBlock* block, const char* key, HostText& text) {
    return catchingFailures(State::kSource, [&] {
        require(!qelt_string_is_empty(key), kInvalidArgument);
        requireBlock(block);
        // The exact size is the one sign that the block holds this record, so it is checked before
        // the copy. The bytes are copied out because block data need not be aligned for an
        // AcrResult.
        require(block->data.size() == sizeof(AcrResult), kEngineFailed);
        AcrResult result;
        std::memcpy(&result, block->data.data(), sizeof result);
        text = describeResult(result, key);
    });
}

// Only `create` depends on what is watched. The remaining slots are shared, since the blocks have
// the same layout in all four records.
template <Watch kWatch>
constexpr AlgorithmInterface acrRecord(std::uint32_t id) {
    return {
        .id = id,
        .kind = AlgorithmKind::classifier,
        .get_name = [] { return "ACR"; },
        .get_version = [] { return "1.0"; },
        .get_build = []() -> const char* { return nullptr; },
        .create = create<kWatch>,
        .destroy = destroy,
        .write_pcm = writePcm,
        .get_info = getInfo,
        .get_data_info = getDataInfo,
    };
}

}  // namespace

constinit const AlgorithmInterface kAcrChannelAlgorithm = acrRecord<Watch::channel>(31);
constinit const AlgorithmInterface kAcrChannel2Algorithm = acrRecord<Watch::channel>(32);
constinit const AlgorithmInterface kAcrContentAlgorithm = acrRecord<Watch::content>(33);
constinit const AlgorithmInterface kAcrChannelAndContentAlgorithm = acrRecord<Watch::both>(34);

}  // namespace zpsdk
