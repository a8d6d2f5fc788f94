/*
 * Runs a KDRL engine behind the session interface and delivers one result for a whole stream. The
 * engine is made with the session, fed by each write, and told of the end by an empty call, after
 * which its result is fetched and emitted as a block. A discontinuity resets the engine but keeps
 * it. The module's init takes hold of the services that its shutdown lets go.
 */
#include "qelt/qelt_fingerprint/adapters/lumo12tones/lumo12tones_adapter.h"

#include <array>
#include <utility>

#include "qelt/qelt_fingerprint/engines/kdrl/kdrl.h"
#include "qelt/qelt_fingerprint/session/whole_stream.h"
#include "qelt/qelt_modules.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

using namespace kdrl;

struct Lumo12TonesAdapterState : WholeStreamState {
    static constexpr std::uint32_t kMagic = 0x84621379;
    static constexpr LogSource kSource{"ALG5_algorithm", Package::fingerprint};

    // The deleter covers the paths on which a state is dropped early. The regular destroy takes
    // the engine out first in order to see the status.
    Owned<Engine, kdrl_destroy> engine;
};
using State = Lumo12TonesAdapterState;

// Both init and shutdown take this list, so that what is held and what is released stay the same
// set.
constexpr std::array kServices{kStringService, kTimeService, kHostService};

// An engine status that isn't listed here is reported as an engine failure, not passed on as a
// number.
ResultCode codeOf(Status status) {
    switch (status) {
        case Status::ok: return kOk;
        case Status::invalidArgument: return kInvalidArgument;
        case Status::notInitialized: return State::kSource.error(Reason::notInitialized);
        case Status::outOfMemory: return kOutOfMemory;
        case Status::unsupported: return kUnsupported;
        default: return kEngineFailed;
    }
}

ResultCode init() {
    // An engine is promised these two questions before its first stream.
    kdrl_version_major();
    kdrl_version_minor();
    return slots::holdServices<kServices>();
}

// Any other module name gives an empty string, never null.
const char* name() {
    return qelt_string_equal(kdrl_module_name(), "KDRLModule", false) ? "Lumo12Tones" : "";
}

ResultCode create(const AudioFormat& audio, std::uint32_t /*flags*/, FingerprintSession* session) {
    return createState<State>(session, [&] {
        // Checked before anything is allocated, so that the engine is never asked about other
        // sample formats.
        require(audio.sampleFormat == SampleFormat::unsigned8 ||
                    audio.sampleFormat == SampleFormat::signed16,
                kUnsupported);
        auto state = makeHost<State>();
        // Goes in with a null engine, which kdrl_create replaces. The engine wants bits per
        // sample: 2 bytes for signed16 become 16.
        Configuration configuration{nullptr, audio.channels, audio.sampleRate,
                                    audio.bytesPerSample() * 8, 0};
        requireOk(codeOf(state->timer.compute([&] { return kdrl_create(&configuration); })));
        // Reached only if kdrl_create answered ok, so the state never takes over an engine from a
        // failed call.
        state->engine.reset(configuration.engine);
        return state;
    });
}

// The session goes whatever the engine answers, so the state must go too.
ResultCode destroy(FingerprintSession* session) {
    // A session without a state has nothing left to free, which counts as success.
    if (isWithoutState(session)) {
        return kOk;
    }
    return withState<State>(session, [&](State& state) {
        // release() keeps the owner from destroying the engine a second time when the state is
        // deleted. `state` dangles after the next call, so the status is kept in a local.
        const Status status = kdrl_destroy(state.engine.release());
        slots::destroy<State>(session);
        return codeOf(status);
    });
}

ResultCode discontinuity(FingerprintSession* session) {
    return withState<State>(session,
                            [](State& state) { return codeOf(kdrl_reset(state.engine.get())); });
}

ResultCode writePcm(FingerprintSession* session, ByteSpan data, std::uint64_t /*timestampUs*/,
                    bool& /*complete*/) {
    return withState<State>(session, [&](State& state) {
        const auto size = static_cast<std::uint32_t>(data.size());
        return codeOf(
            state.feed(data, [&] { return kdrl_process(state.engine.get(), data.data(), size); }));
    });
}

ResultCode endOfWrite(FingerprintSession* session, std::uint32_t& /*endFlags*/) {
    // No data and a size of zero tell the engine that the stream is over.
    const auto finish = [](State& state) { return kdrl_process(state.engine.get(), nullptr, 0); };
    return endWholeStream<State>(session, finish, [&](State& state, Status status) {
        // The status of the closing call is checked first, so no result is fetched from an engine
        // that failed to finish.
        requireOk(codeOf(status));
        Engine* engine = state.engine.get();
        // A size of zero means that there is no result: the write ends well, but without a block.
        // Otherwise the buffer gets exactly the size the engine named.
        if (const std::uint32_t size = kdrl_result_size(engine); size > 0) {
            HostBytes result(size);
            kdrl_get_result(engine, result.data(), size);
            emitWholeStream(session, state, std::move(result));
        }
    });
}

}  // namespace

constinit const AlgorithmInterface kLumo12TonesAlgorithm{
    .id = 18,
    .kind = AlgorithmKind::fingerprint,
    .init = init,
    .shutdown = slots::releaseServices<kServices>,
    .get_name = name,
    .get_version = [] { return "1.10"; },
    .get_build = [] { return "3.00"; },
    .create = create,
    .destroy = destroy,
    .discontinuity = discontinuity,
    .write_pcm = writePcm,
    .end_of_write = endOfWrite,
    .get_info = slots::nullInfo<State::kSource>,
    .get_data_info = slots::nullBlockInfo<State::kSource>,
    .get_block_info = slots::nullBlockInfo<State::kSource>,
    .build_output = slots::wholeStreamOutput<State>,
};

}  // namespace zpsdk
