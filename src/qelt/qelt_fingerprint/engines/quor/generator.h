// The generator front end: keeps every sub-fingerprint of a stream from two engines, A with the
// short hop and B with the long one, and notes how much of the stream was silent.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/engines/quor/chunk_lists.h"
#include "qelt/qelt_fingerprint/engines/quor/engine.h"

namespace zpsdk::quor {

// See QuorEngineConfig.
struct QuorGenConfig {
    std::uint32_t quality = 0;
    SilenceFill silence_fill = SilenceFill::noise;
    std::uint32_t sample_rate = 0;
    SampleCoding sample_format = SampleCoding::unknown;
    std::uint32_t channels = 0;
    std::uint32_t subsample_shift = 0;  // for the caller's own use
    SilenceOption silence_option = SilenceOption::lowThreshold;
};

enum class AudioState : std::uint32_t {
    unfinished = 0,
    neverDetected = 1,
    mostlySilent = 2,
    audible = 3,
};

template <typename T>
struct PerEngine {
    T a;
    T b;
};

struct GeneratorContext;

void quor_gen_destroy(GeneratorContext* context);

using GeneratorPtr = Owned<GeneratorContext, quor_gen_destroy>;

GeneratorPtr quor_gen_create(const QuorGenConfig& config);

// False if a sub-fingerprint was lost for lack of memory. The audio is all taken even then.
[[nodiscard]] bool quor_gen_write(GeneratorContext& context, ByteSpan data);

void quor_gen_reset(GeneratorContext& context);

// Codes the two-list record of all that was collected, in place of any earlier one. More audio may
// follow. Throws std::bad_alloc.
void quor_gen_finish(GeneratorContext& context);

// These four answer as of the last finish. The record belongs to the context.
ByteSpan quor_gen_get_output(const GeneratorContext& context);
const QuorBlockHeader& quor_gen_get_header(const GeneratorContext& context);
PerEngine<std::uint32_t> quor_gen_get_silence_ratios(const GeneratorContext& context);  // percent
PerEngine<AudioState> quor_gen_get_audio_states(const GeneratorContext& context);

// Engine A's sub-fingerprints, and its hop.
const ChunkList& shortHopWords(const GeneratorContext& context);
double quor_gen_get_hop_seconds(const GeneratorContext& context);

void quor_gen_partial_free(QuorChunkLists* partial);

using PartialPtr = Owned<QuorChunkLists, quor_gen_partial_free>;

// Hands over engine A's sub-fingerprints and drops engine B's; the stream goes on. Null until A has
// made two since the last take. Throws std::bad_alloc, and nothing is taken then.
PartialPtr quor_gen_take_partial(GeneratorContext& context);

}  // namespace zpsdk::quor
