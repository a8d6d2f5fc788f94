/*
 * Connects a whole-stream engine to the module's table of algorithm callbacks. Creating a session
 * turns the audio format into engine settings and builds a state that owns the engine. PCM reaches
 * the engine through the state's feed, and a discontinuity resets the engine in place. At the end
 * of the stream the engine is finished, its records are copied out in one piece and they are
 * emitted as a single block. Engine statuses go through one mapping, so callers see only the
 * module's result codes.
 */
#include "qelt/qelt_fingerprint/adapters/tvr5/tvr5_adapter.h"

#include <array>
#include <utility>

#include "qelt/qelt_fingerprint/engines/tvr5/tvr5.h"
#include "qelt/qelt_fingerprint/session/whole_stream.h"
#include "qelt/qelt_modules.h"

namespace zpsdk {
namespace {

using namespace tvr5;

struct Tvr5AdapterState : WholeStreamState {
    static constexpr std::uint32_t kMagic = 0xaf3af3af;
    static constexpr LogSource kSource{"ALG4_algorithm", Package::fingerprint};

    // Destroying the state also destroys the engine, so no callback here frees it by hand.
    Owned<TVR5Module, tvr5_destroy> engine;
};
using State = Tvr5AdapterState;

constexpr std::array kServices{kStringService, kTimeService, kHostService};

// Each number becomes one character by adding it to '0', which works only for a single digit.
// Versions 3 and 1, for example, would give "3.1" and fill the four bytes with the terminator.
static_assert(tvr5_get_version_major() < 10 && tvr5_get_version_minor() < 10);
constexpr std::array<char, 4> kVersion{'0' + tvr5_get_version_major(), '.',
                                       '0' + tvr5_get_version_minor(), '\0'};

constexpr ResultCode kInsufficientAudio = 0x901801a1;

// Several engine statuses share a result code, so the mapping can't be reversed. A status without
// a case of its own becomes kEngineFailed.
ResultCode tvr5_adapter_code_map(Status status) {
    switch (status) {
        case Status::ok: return kOk;
        case Status::outOfMemory: return kOutOfMemory;
        case Status::noAnalysisState:
        case Status::invalidArgument: return kInvalidArgument;
        case Status::unsupported: return kUnsupported;
        case Status::insufficientAudio: return kInsufficientAudio;
        case Status::invalidState:
        case Status::unsupportedSampleType: return kInvalidState;
        default: return kEngineFailed;
    }
}

// Throws kUnsupported for a sample format other than the three named here. The bit depth tells the
// two integer formats apart: unsigned8 goes out as integer16 with 8 bits, signed16 as integer16
// with 16.
Tvr5Settings settingsFor(const AudioFormat& audio) {
    const bool floats = audio.sampleFormat == SampleFormat::float32;
    require(floats || audio.sampleFormat == SampleFormat::unsigned8 ||
                audio.sampleFormat == SampleFormat::signed16,
            kUnsupported);
    return {audio.channels, audio.sampleRate, audio.bytesPerSample() * 8,
            floats ? SampleType::float32 : SampleType::integer16};
}

ResultCode create(const AudioFormat& audio, std::uint32_t /*flags*/, FingerprintSession* session) {
    return createState<State>(session, [&] {
        // The format is checked before anything is allocated. If the engine can't be created,
        // requireOk throws while the state is still local, and the state is released on the way
        // out.
        const Tvr5Settings settings = settingsFor(audio);
        auto state = makeHost<State>();
        requireOk(tvr5_adapter_code_map(
            state->timer.compute([&] { return tvr5_create(OutPtr(state->engine), &settings); })));
        return state;
    });
}

ResultCode discontinuity(FingerprintSession* session) {
    return withState<State>(session, [](State& state) {
        return tvr5_adapter_code_map(tvr5_reset(state.engine.get()));
    });
}

ResultCode writePcm(FingerprintSession* session, ByteSpan data, std::uint64_t /*timestampUs*/,
                    bool& /*complete*/) {
    return withState<State>(session, [&](State& state) {
        return tvr5_adapter_code_map(state.feed(
            data, [&] { return tvr5_write(state.engine.get(), data.data(), data.size()); }));
    });
}

ResultCode endOfWrite(FingerprintSession* session, std::uint32_t& /*endFlags*/) {
    // The engine has to be finished before its records are asked for. Its status is checked in the
    // callback below, ahead of any read.
    const auto finish = [](State& state) { return tvr5_end_of_write(state.engine.get()); };
    return endWholeStream<State>(session, finish, [&](State& state, Status status) {
        requireOk(tvr5_adapter_code_map(status));
        TVR5Module* engine = state.engine.get();
        // A stream that gave no records still ends successfully, but emits no block.
        if (const std::size_t size = tvr5_get_data_size(engine); size > 0) {
            HostBytes records(size);
            requireOk(tvr5_adapter_code_map(tvr5_get_data(engine, records.data(), size)));
            emitWholeStream(session, state, std::move(records));
        }
    });
}

}  // namespace

constinit const AlgorithmInterface kTvr5Algorithm{
    .id = 22,
    .kind = AlgorithmKind::fingerprint,
    .init = slots::holdServices<kServices>,
    .shutdown = slots::releaseServices<kServices>,
    .get_name = tvr5_get_name,
    .get_version = [] { return kVersion.data(); },
    .get_build = [] { return "2.00"; },
    .create = create,
    .destroy = slots::destroy<State>,
    .discontinuity = discontinuity,
    .write_pcm = writePcm,
    .end_of_write = endOfWrite,
    .get_info = slots::nullInfo<State::kSource>,
    .get_data_info = slots::nullBlockInfo<State::kSource>,
    .get_block_info = slots::noBlockInfo<State::kSource>,
    .build_output = slots::wholeStreamOutput<State>,
};

}  // namespace zpsdk
