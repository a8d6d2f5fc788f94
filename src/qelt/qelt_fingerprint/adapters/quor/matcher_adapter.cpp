/*
 * Provides two matcher algorithms on top of the shared generator slots, which create, feed, reset
 * and finish the front end. This code adds the state types, the fixed answers and the last step,
 * which thins out the generator's words and emits them as the stream's one block.
 */
#include "qelt/qelt_fingerprint/adapters/quor/matcher_adapter.h"

#include "qelt/qelt_fingerprint/adapters/quor/generator_slots.h"

namespace zpsdk {
namespace {

using namespace quor;

struct QuorMatchAdapterState : GeneratorState {
    static constexpr LogSource kSource{"ALG16_algorithm", Package::fingerprint};
    // Used twice: createGenerator passes it to the front end, and emitThinnedOut derives its step
    // from it. Both must follow the same value.
    static constexpr std::uint32_t kSubsampleShift = 2;
};

// Differs from MagicState only in its magic and in how silence is filled, which matcherRecord
// passes on to createGenerator.
struct StdState : QuorMatchAdapterState {
    static constexpr std::uint32_t kMagic = 0x52533525;  // "%5SR"
    static constexpr SilenceFill kFill = SilenceFill::noise;
};

struct MagicState : QuorMatchAdapterState {
    static constexpr std::uint32_t kMagic = 0x62633626;  // "&6cb"
    static constexpr SilenceFill kFill = SilenceFill::pattern;
};

constexpr std::array<InfoAnswer, 3> kAnswers{{
    {kMinBlocksKey, "2"},
    {kMaxBlocksKey, "3"},
    {kHopSizeKey, "0"},
}};

// Called by endGenerator only if the stream held audio. A shift of 2 gives a step of 1 << 2 = 4.
// `words` owns the memory that the emitted span looks at, so it has to outlive the call.
void emitThinnedOut(FingerprintSession* session, GeneratorState& state) {
    constexpr std::size_t kStep = std::size_t{1} << QuorMatchAdapterState::kSubsampleShift;
    const HostVector<std::uint32_t> words = thinOut(shortHopWords(*state.context), kStep);
    emitWholeStream(session, state, bytesOf(std::span(words)));
}

template <typename State>
constexpr AlgorithmInterface matcherRecord(std::uint32_t id, const char* (*name)()) {
    // familyRecord sets init, shutdown, destroy and two of the information slots itself and would
    // overwrite them if they were given here.
    return familyRecord<State, kAnswers>({
        .id = id,
        .kind = AlgorithmKind::matcher,
        .get_name = name,
        .get_version = [] { return "1.0"; },
        .get_build = [] { return "1.0"; },
        .create = createGenerator<State, State::kFill>,
        .discontinuity = resetGenerator<State>,
        .write_pcm = writeGenerator<State>,
        .end_of_write = endGenerator<State, emitThinnedOut>,
        .get_data_info = slots::nullBlockInfo<State::kSource>,
    });
}

}  // namespace

constinit const AlgorithmInterface kQuorMatchStdAlgorithm =
    matcherRecord<StdState>(10, [] { return "QUOR-Match-Std"; });

constinit const AlgorithmInterface kQuorMatchMagicAlgorithm =
    matcherRecord<MagicState>(11, [] { return "QUOR-Match-Magic"; });

}  // namespace zpsdk
