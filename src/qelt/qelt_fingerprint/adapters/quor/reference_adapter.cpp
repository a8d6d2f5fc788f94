/*
 * Drives one kind of generator engine for two algorithms. The reference emits the coded output of
 * the whole stream at its end, while the generator takes the finished words after each write and
 * emits them uncoded. Both use the same state type and the slots set in quorGenRecord. The count
 * of emitted words gives the generator's blocks their times, and its document strings the blocks
 * together again, whereas the reference's document holds at most one block and adds the share of
 * silence.
 */
#include "qelt/qelt_fingerprint/adapters/quor/reference_adapter.h"

#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/adapters/quor/generator_slots.h"

namespace zpsdk {
namespace {

using namespace quor;

struct QuorGenAdapterState : GeneratorState {
    static constexpr std::uint32_t kMagic = 0x5833456;
    static constexpr LogSource kSource = kOrvaneSource;
    static constexpr std::uint32_t kSubsampleShift = 0;

    std::uint64_t wordsEmitted = 0;  // by the generator; it runs on across discontinuities
};
using State = QuorGenAdapterState;

// A template argument of endGenerator, which is how the reference gets its block out at the end.
void emitRecord(FingerprintSession* session, GeneratorState& state) {
    emitWholeStream(session, state, quor_gen_get_output(*state.context));
}

ResultCode writeReferenceDocument(FingerprintSession* session, BlockList blocks, HostText& text) {
    return withState<State>(session, [&](State& state) {
        // Null when there is no block, as for a stream that never held audio; the document is then
        // written without data. The duration comes from the bytes written, so it doesn't depend on
        // the block.
        const FingerprintBlock* block = onlyBlock(blocks);
        const XmlPtr root = startDocument(
            session, state, block, {.durationUs = session->audio.durationUs(state.bytesWritten)});
        if (block != nullptr) {
            // The count given here is in bytes, as the data is coded; the generator's document
            // counts 4-byte words.
            addBase64Data(*root, block->data, block->data.size());
        }
        XmlElement* info = nullptr;
        requireOk(qelt_xml_add_child_uint(root.get(), "FEATURE_INFO", state.silencePercent, &info));
        requireOk(qelt_xml_set_attr(info, "TYPE", "SILENCE_RATIO"));
        text = renderDocument(*root);
    });
}

// One word stands for one hop. The timestamp is computed from the total count and not by adding up
// rounded durations, so rounding errors don't pile up. Were a hop 11,610.5 us, 3 words after 2
// emitted ones would get a duration of 34,831 us and a timestamp of 23,221 us.
BlockTiming timingOfNext(const State& state, std::size_t words) {
    // Stays alive until the return value is built, so it covers the conversions in the last line
    // too.
    const platform::FloatModeGuard floatMode;
    const double hopUs = quor_gen_get_hop_seconds(*state.context) * kMicrosecondsPerSecond;
    const auto hopsInUs = [hopUs](std::uint64_t hops) {
        return static_cast<std::uint64_t>(hopUs * static_cast<double>(hops));
    };
    return {.durationUs = hopsInUs(words), .timestampUs = hopsInUs(state.wordsEmitted)};
}

// There is more than one chunk only after a long run of writes that had no memory for the take.
void emitPartial(FingerprintSession* session, State& state) {
    const PartialPtr partial = quor_gen_take_partial(*state.context);
    // No words are ready yet, which is normal after a short write.
    if (partial == nullptr) {
        return;
    }
    for (const QuorChunk& chunk : partial->first) {
        // The timing has to be read before the count grows, or the block would start at its own
        // end. The count grows before the emit, which can fail, so a chunk that is lost still
        // takes up its time.
        const BlockTiming timing = timingOfNext(state, chunk.size());
        state.wordsEmitted += chunk.size();
        requireOk(fingerprint_emit_block(session, bytesOf(std::span(chunk)), timing));
    }
}

ResultCode writeAndEmit(FingerprintSession* session, ByteSpan data, std::uint64_t /*timestampUs*/,
                        bool& /*complete*/) {
    return withState<State>(session, [&](State& state) {
        require(quor_gen_write(*state.context, data), kOutOfMemory);
        emitPartial(session, state);
    });
}

// Takes whatever words the writes left with the engine; the end flags stay as they are.
ResultCode emitRest(FingerprintSession* session, std::uint32_t& /*endFlags*/) {
    return withState<State>(session, [&](State& state) { emitPartial(session, state); });
}

ResultCode writeGeneratorDocument(FingerprintSession* session, BlockList blocks, HostText& text) {
    return withState<State>(session, [&](State& /*state*/) {
        require(!blocks.empty(), kInvalidArgument);
        HostBytes words;
        std::uint64_t durationUs = 0;
        // Words are joined in the order of the caller's list, without sorting. The loop also
        // checks each block, which the later use of the front block's timestamp relies on.
        for (const FingerprintBlock* block : blocks) {
            requireBlock(block);
            words.insert(words.end(), block->data.begin(), block->data.end());
            durationUs += block->timing.durationUs;
        }
        XmlPtr root;
        requireOk(fingerprint_create_document_xml(session, root, 0, 0));
        requireOk(fingerprint_add_audio_xml({}, wholeMs(blocks.front()->timing.timestampUs),
                                            wholeMs(durationUs), *root));
        // Bytes become a count of words: 40 bytes are 10 sub-fingerprints.
        addBase64Data(*root, words, words.size() / sizeof(std::uint32_t));
        text = renderDocument(*root, false);
    });
}

// `own` with the slots that the reference and the generator share filled in.
constexpr AlgorithmInterface quorGenRecord(AlgorithmInterface own) {
    own.kind = AlgorithmKind::fingerprint;
    own.get_name = [] { return "Orvane QUORGen"; };
    own.get_version = [] { return "1.0"; };
    own.get_build = [] { return kOrvaneBuild; };
    own.discontinuity = resetGenerator<State>;
    own.get_data_info = slots::nullBlockInfo<State::kSource>;
    return familyRecord<State, kOrvaneAnswers>(own);
}

}  // namespace

constinit const AlgorithmInterface kQuorReferenceAlgorithm = quorGenRecord({
    .id = 8,
    .create = createGenerator<State, SilenceFill::noiseAndEmptyMask>,
    .write_pcm = writeGenerator<State>,
    .end_of_write = endGenerator<State, emitRecord>,
    .build_output = writeReferenceDocument,
});

// Unlike the reference, it fills silence with a pattern and asks for the high threshold.
constinit const AlgorithmInterface kQuorGeneratorAlgorithm = quorGenRecord({
    .id = 9,
    .create = createGenerator<State, SilenceFill::pattern, SilenceOption::highThreshold>,
    .write_pcm = writeAndEmit,
    .end_of_write = emitRest,
    .build_output = writeGeneratorDocument,
});

constinit const AlgorithmInterface kQuorRawAlgorithm{
    .id = 12,
    .kind = AlgorithmKind::nameOnly,
    .get_name = [] { return "QUOR-Raw"; },
    .get_version = [] { return "1.0"; },
};

}  // namespace zpsdk
