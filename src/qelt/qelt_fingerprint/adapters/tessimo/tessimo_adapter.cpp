/*
 * Feeds PCM to an engine that gives one fingerprint for a stream, and writes it as plain text for
 * queries or as a document for references. The engine's last good status steers the slots: once it
 * is complete, writes no longer reach the engine, and at the end it decides between a block, a
 * flag for a short stream and a flag for a silent one. Writes and the end of the stream both go
 * through emitOnce, which keeps the block from going out twice. The two records share all slots
 * except the output.
 */
#include "qelt/qelt_fingerprint/adapters/tessimo/tessimo_adapter.h"

#include <array>
#include <utility>

#include "qelt/qelt_fingerprint/adapters/tessimo/tessimo_output.h"
#include "qelt/qelt_fingerprint/engines/tessimo/tessimo.h"
#include "qelt/qelt_fingerprint/session/whole_stream.h"

namespace zpsdk {
namespace {

using namespace tessimo;

struct TessimoAdapterState : WholeStreamState {
    static constexpr std::uint32_t kMagic = 0x92846683;
    static constexpr LogSource kSource{"ALG1_algorithm", Package::fingerprint};

    // Kept after the engine is created, because the reference document lists these settings.
    TessimoConfig config = tessimo_config_create_default();
    EnginePtr engine;
    // Starts as ok and not as skippingSilence, so a stream that ends without a write or a
    // discontinuity gets no silent flag.
    TessimoStatus lastStatus = TessimoStatus::ok;  // how far the stream has come
};
using State = TessimoAdapterState;

// One block at least and at most, in line with the single block that the output functions take.
constexpr std::array<InfoAnswer, 3> kInfo{
    {{kMinBlocksKey, "1"}, {kMaxBlocksKey, "1"}, {kHopSizeKey, "0"}}};

// The progress states all count as success, so the result code alone can't tell whether a
// fingerprint exists; callers that need to know keep the status itself. Statuses not listed become
// kEngineFailed.
ResultCode alg1_tessimo_code_map(TessimoStatus status) {
    switch (status) {
        case TessimoStatus::ok:
        case TessimoStatus::complete:
        case TessimoStatus::collecting:
        case TessimoStatus::minimumReached:
        case TessimoStatus::skippingSilence: return kOk;
        case TessimoStatus::badArgument: return kInvalidArgument;
        case TessimoStatus::outOfMemory: return kOutOfMemory;
        default: return kEngineFailed;
    }
}

TessimoSampleFormat engineFormat(SampleFormat format) {
    switch (format) {
        case SampleFormat::unsigned8: return TessimoSampleFormat::unsigned8;
        case SampleFormat::signed16: return TessimoSampleFormat::signed16;
        case SampleFormat::float32: return TessimoSampleFormat::float32;
        // Other formats are passed on as unknown, which leaves the decision to tessimo_create.
        default: return TessimoSampleFormat::unknown;
    }
}

BlockTiming timingOf(std::uint32_t offsetMs, std::uint32_t durationMs) {
    return {.durationUs = durationMs * kMicrosecondsPerMs,
            .timestampUs = offsetMs * kMicrosecondsPerMs};
}

// An engine that has no fingerprint is no failure.
void emitOnce(FingerprintSession* session, State& state) {
    // Needed because each write after completion comes here again.
    if (state.emitted) {
        return;
    }
    TessimoEngine* engine = state.engine.get();
    std::uint32_t size = 0;
    requireOk(alg1_tessimo_code_map(tessimo_get_fingerprint_size(engine, size)));
    // Sized from the engine's own answer, so the buffer exists before the timed call fills it.
    HostBytes values(size);
    std::uint32_t offsetMs = 0;
    std::uint32_t durationMs = 0;
    const TessimoStatus status = state.timer.compute(
        [&] { return tessimo_get_fingerprint(engine, values, offsetMs, durationMs); });
    requireOk(alg1_tessimo_code_map(status));
    // Failures have already been thrown above. What is left besides ok are progress states such as
    // collecting, which pass the map as kOk but bring no fingerprint.
    if (status == TessimoStatus::ok) {
        requireOk(
            fingerprint_emit_block(session, std::move(values), timingOf(offsetMs, durationMs)));
        // Set only after the emit has worked, so a block that failed to go out is tried again at
        // the next write or at the end.
        state.emitted = true;
    }
    state.timer.markTotal();
}

ResultCode create(const AudioFormat& audio, std::uint32_t /*flags*/, FingerprintSession* session) {
    // A refusal by the engine throws inside the lambda, before the state is returned, so a state
    // without an engine is not handed over.
    return createState<State>(session, [&] {
        auto state = makeHost<State>();
        requireOk(alg1_tessimo_code_map(state->timer.compute([&] {
            return tessimo_create(audio.channels, audio.sampleRate,
                                  engineFormat(audio.sampleFormat), state->config, state->engine);
        })));
        state->timer.markTotal();
        return state;
    });
}

// A complete stream stays complete. Any other goes back to waiting for signal.
ResultCode discontinuity(FingerprintSession* session) {
    return withState<State>(session, [](State& state) {
        // If a stream that isn't complete ends right after this, endOfWrite finds skippingSilence
        // and reports it as silent, even if signal came before the break.
        if (state.lastStatus != TessimoStatus::complete) {
            state.lastStatus = TessimoStatus::skippingSilence;
        }
        return alg1_tessimo_code_map(tessimo_reset(state.engine.get()));
    });
}

ResultCode writePcm(FingerprintSession* session, ByteSpan data, std::uint64_t /*timestampUs*/,
                    bool& complete) {
    return withState<State>(session, [&](State& state) {
        // After completion further audio is ignored; such a write only reports completion again
        // and retries a missing block.
        if (state.lastStatus != TessimoStatus::complete) {
            const TessimoStatus status =
                state.timer.compute([&] { return tessimo_write(state.engine.get(), data); });
            // Checked before the status is stored, so a failed write leaves the last good one in
            // place.
            requireOk(alg1_tessimo_code_map(status));
            state.lastStatus = status;
        }
        if (state.lastStatus == TessimoStatus::complete) {
            // Set before the emit, which can throw, so the flag is raised even when the block
            // fails.
            complete = true;
            emitOnce(session, state);
        }
    });
}

ResultCode endOfWrite(FingerprintSession* session, std::uint32_t& endFlags) {
    return withState<State>(session, [&](State& state) {
        // A stream that ends while still collecting matches no branch: it gets neither a block nor
        // a flag, and the result is still kOk.
        if (state.lastStatus == TessimoStatus::complete) {
            emitOnce(session, state);  // in case the write lacked the memory for it
        } else if (state.lastStatus == TessimoStatus::minimumReached) {
            emitOnce(session, state);
            endFlags = kEndedShort;
        } else if (state.lastStatus == TessimoStatus::skippingSilence) {
            endFlags = kEndedSilent;
        }
    });
}

ResultCode queryOutput(FingerprintSession* session, BlockList blocks, HostText& text) {
    return withState<State>(session, [&](State& /*state*/) {
        const FingerprintBlock* block = onlyBlock(blocks);
        // Plain text has nothing to show without a block, whereas the reference document can still
        // list the configuration.
        require(block != nullptr, kInvalidArgument);
        text = alg1_tessimo_values_text(*block);
    });
}

ResultCode referenceOutput(FingerprintSession* session, BlockList blocks, HostText& text) {
    return withState<State>(session, [&](State& state) {
        const FingerprintBlock* block = onlyBlock(blocks);
        const TessimoEngine* engine = state.engine.get();
        // Offset and duration are asked from the engine and not read from the block, so they are
        // there even when the block is null.
        const XmlPtr root =
            startDocument(session, state, block,
                          timingOf(tessimo_get_offset_ms(engine), tessimo_get_duration_ms(engine)));
        if (block != nullptr) {
            addTessimoValues(*root, *block);
        }
        addTessimoConfig(*root, state.config);
        text = renderDocument(*root);
    });
}

// The output function's type is taken from the interface member, so a change of that signature
// shows up here at compile time.
constexpr AlgorithmInterface makeRecord(std::uint32_t id, AlgorithmKind kind,
                                        decltype(AlgorithmInterface::build_output) output) {
    return {
        .id = id,
        .kind = kind,
        .init = slots::succeed,
        .shutdown = slots::succeed,
        .get_name = tessimo_get_name,
        .get_version = tessimo_get_version,
        .get_build = [] { return "2.0.0"; },
        .create = create,
        .destroy = slots::destroy<State>,
        .discontinuity = discontinuity,
        .write_pcm = writePcm,
        .end_of_write = endOfWrite,
        .get_info = slots::infoFrom<State::kSource, kInfo>,
        .get_data_info = slots::nullBlockInfo<State::kSource>,
        .get_block_info = slots::noBlockInfo<State::kSource>,
        .build_output = output,
    };
}

}  // namespace

// Constant initialisation makes both records usable before any dynamic initialiser runs.
constinit const AlgorithmInterface kTessimoQueryAlgorithm =
    makeRecord(14, AlgorithmKind::query, queryOutput);
constinit const AlgorithmInterface kTessimoReferenceAlgorithm =
    makeRecord(15, AlgorithmKind::fingerprint, referenceOutput);

}  // namespace zpsdk
