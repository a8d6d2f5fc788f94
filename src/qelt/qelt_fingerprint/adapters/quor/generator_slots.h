// The state and the slots of the adapters that drive the generator front end.
#pragma once

#include "qelt/qelt_fingerprint/adapters/quor/family.h"
#include "qelt/qelt_fingerprint/engines/quor/generator.h"
#include "qelt/qelt_fingerprint/session/whole_stream.h"

namespace zpsdk::quor {

struct GeneratorState : WholeStreamState {
    GeneratorPtr context;
    std::uint32_t silencePercent = 0;  // of the short hop's frames, as of the last end of write
};

template <typename State, SilenceFill kFill, SilenceOption kOption = SilenceOption::lowThreshold>
ResultCode createGenerator(const AudioFormat& audio, std::uint32_t /*flags*/,
                           FingerprintSession* session) {
    const QuorGenConfig config{
        .quality = 4,
        .silence_fill = kFill,
        .sample_rate = audio.sampleRate,
        .sample_format = codingOf(audio.sampleFormat),
        .channels = audio.channels,
        .subsample_shift = State::kSubsampleShift,
        .silence_option = kOption,
    };
    return createState<State>(session, [&] {
        auto state = makeHost<State>();
        state->context = state->timer.compute([&] {
            return requireFrontEnd([&] { return quor_gen_create(config); }, kInvalidArgument);
        });
        return state;
    });
}

template <typename State>
ResultCode resetGenerator(FingerprintSession* session) {
    return withState<State>(session, [](State& state) { quor_gen_reset(*state.context); });
}

template <typename State>
ResultCode writeGenerator(FingerprintSession* session, ByteSpan data, std::uint64_t /*timestampUs*/,
                          bool& /*complete*/) {
    return withState<State>(session, [&](State& state) {
        require(state.feed(data, [&] { return quor_gen_write(*state.context, data); }),
                kOutOfMemory);
    });
}

// `kEmit` emits the stream's one block from the finished generator, if the stream held audio.
template <typename State, void (*kEmit)(FingerprintSession*, GeneratorState&)>
ResultCode endGenerator(FingerprintSession* session, std::uint32_t& endFlags) {
    const auto finish = [](State& state) { quor_gen_finish(*state.context); };
    return endWholeStream<State>(session, finish, [&](State& state) {
        const GeneratorContext& context = *state.context;
        state.silencePercent = quor_gen_get_silence_ratios(context).a;
        if (quor_gen_get_audio_states(context).a == AudioState::neverDetected) {
            endFlags = kEndedSilent;
        } else {
            kEmit(session, state);
        }
    });
}

}  // namespace zpsdk::quor
