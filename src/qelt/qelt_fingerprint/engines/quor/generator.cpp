/*
 * Runs two engines over the same audio, the second with twice the hop of the first, and gathers
 * their words in two lists. A write drives one engine after the other, and their shared callback
 * stores each word and counts silence in the track it gets as user data. Finish turns the counts
 * into a verdict and codes the lists; a partial take copies the first list and empties both. The
 * engines point to the tracks, so the context must stay at one address.
 */
#include "qelt/qelt_fingerprint/engines/quor/generator.h"

#include "qelt/qelt_fingerprint/engines/quor/audio_window.h"
#include "qelt/qelt_fingerprint/engines/quor/two_list_record.h"

namespace zpsdk::quor {
namespace {

// Both are about 5.94 s.
constexpr std::size_t kShortHopWindowFrames = 512;
constexpr std::size_t kLongHopWindowFrames = 256;

constexpr std::uint32_t kMostlySilentPercent = 80;
constexpr std::uint32_t kMinPartialFrames = 2;

// One engine and what is kept of its frames.
struct Track {
    ChunkList& words;
    AudioWindow window;
    QuorEnginePtr engine;
    std::uint32_t silentCount = 0;
    std::uint32_t silencePercent = 0;
    AudioState state = AudioState::unfinished;
    bool storedAll = true;  // during the current write
};

void quor_gen_frame_callback(const QuorEngine& engine, const SubFingerprint& frame,
                             void* userData) {
    Track& track = *static_cast<Track*>(userData);
    track.silentCount += frame.silent ? 1 : 0;
    track.window.quor_audio_window_update(quor_engine_frame_count(engine), frame.silent);
    if (!storeWord(track.words, frame.word)) {
        track.storedAll = false;
    }
}

QuorEngineConfig engineConfig(const QuorGenConfig& config, BlockMode mode, Track* track) {
    const QuorEngineConfig own{
        .block_mode = mode,
        .variant = Variant::withoutMask,
        .frame_callback = quor_gen_frame_callback,
        .user_data = track,
        .noise_start = &kNoiseSetB,
    };
    return engineConfigOf(config, own);
}

void judgeSilence(Track& track) {
    if (const std::uint32_t count = countWords(track.words); count > 0) {
        // The product needs 64 bits, as it passes 32 from about 43 million silent frames on. The
        // division rounds down: 799 silent frames of 1000 give 79, which is still below the limit.
        track.silencePercent =
            static_cast<std::uint32_t>(std::uint64_t{track.silentCount} * 100 / count);
    }
    // The window's verdict goes first: if it found no audio, the percentage doesn't matter.
    if (!track.window.detectedAudio()) {
        track.state = AudioState::neverDetected;
    } else if (track.silencePercent >= kMostlySilentPercent) {
        track.state = AudioState::mostlySilent;
    } else {
        track.state = AudioState::audible;
    }
}

}  // namespace

struct GeneratorContext {
    explicit GeneratorContext(const QuorGenConfig& config) {
        a.engine = quor_engine_create(engineConfig(config, BlockMode::ms3000, &a));
        b.engine = quor_engine_create(engineConfig(config, BlockMode::ms6000, &b));
        quor_gen_lists_init(lists);
    }

    void dropCollected() {
        quor_gen_lists_reset(lists);
        record = HostBytes();
    }

    // Declared before the tracks, which refer to its two lists, so that it is built before them
    // and destroyed after them.
    QuorChunkLists lists;
    Track a{lists.first, AudioWindow(kShortHopWindowFrames)};
    Track b{lists.second, AudioWindow(kLongHopWindowFrames)};
    HostBytes record;
};

void quor_gen_destroy(GeneratorContext* context) {
    deleteHost(context);
}

GeneratorPtr quor_gen_create(const QuorGenConfig& config) {
    if (!quor_engine_validate_config(engineConfig(config, BlockMode::ms3000, nullptr))) {
        return nullptr;
    }
    return GeneratorPtr(makeHost<GeneratorContext>(config).release());
}

// A lost word doesn't end the loop, so both engines take the whole write and stay level in the
// stream.
bool quor_gen_write(GeneratorContext& context, ByteSpan data) {
    for (Track* track : {&context.a, &context.b}) {
        track->storedAll = true;
        quor_engine_write(*track->engine, data);
    }
    return context.a.storedAll && context.b.storedAll;
}

void quor_gen_reset(GeneratorContext& context) {
    context.dropCollected();
    for (Track* track : {&context.a, &context.b}) {
        quor_engine_reset(*track->engine);
        track->window.reset();
        track->silentCount = 0;
    }
}

// The old record is replaced only once the new one is complete. The percentages and states are
// already new by then, even if the coding throws.
void quor_gen_finish(GeneratorContext& context) {
    judgeSilence(context.a);
    judgeSilence(context.b);
    context.record = codeTwoListRecord(context.lists);
}

ByteSpan quor_gen_get_output(const GeneratorContext& context) {
    return context.record;
}

const QuorBlockHeader& quor_gen_get_header(const GeneratorContext& context) {
    return context.lists.header;
}

PerEngine<std::uint32_t> quor_gen_get_silence_ratios(const GeneratorContext& context) {
    return {context.a.silencePercent, context.b.silencePercent};
}

PerEngine<AudioState> quor_gen_get_audio_states(const GeneratorContext& context) {
    return {context.a.state, context.b.state};
}

const ChunkList& shortHopWords(const GeneratorContext& context) {
    return context.a.words;
}

double quor_gen_get_hop_seconds(const GeneratorContext& context) {
    return quor_engine_hop_seconds(*context.a.engine);
}

void quor_gen_partial_free(QuorChunkLists* partial) {
    if (partial != nullptr) {
        quor_gen_lists_free(*partial);
        deleteHost(partial);
    }
}

PartialPtr quor_gen_take_partial(GeneratorContext& context) {
    if (quor_engine_frame_count(*context.a.engine) < kMinPartialFrames) {
        return nullptr;
    }
    // Owned from here on, so if the copy throws, the partial is freed and the context is as
    // before. That is why the drop comes after the copy.
    PartialPtr partial(makeHost<QuorChunkLists>().release());
    partial->header = context.lists.header;
    partial->header.secondCount = 0;
    partial->first = quor_chunks_copy(context.lists.first);

    context.dropCollected();
    quor_engine_clear_frame_count(*context.a.engine);
    quor_engine_clear_frame_count(*context.b.engine);
    return partial;
}

}  // namespace zpsdk::quor
