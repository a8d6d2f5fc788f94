/*
 * Fills a block with words and masks as the engine reports frames, and passes each full block to
 * the caller's callback from inside the write. One write may deliver several blocks or none, and a
 * partly filled one waits for more audio or is dropped by a reset. Only blocks of 256 entries can
 * be coded, so shorter ones have to be joined first.
 */
#include "qelt/qelt_fingerprint/engines/quor/query.h"

#include <algorithm>

#include "qelt/qelt_fingerprint/engines/quor/word_coder.h"

namespace zpsdk::quor {

struct QueryContext {
    QuorQueryConfig config;
    QuorEnginePtr engine;
    QuorQueryBlock block;
};

namespace {

constexpr std::size_t kMaskStep = 3;
constexpr std::size_t kCodedMasks = (kMaxQueryEntries + kMaskStep - 1) / kMaskStep;

// The 86 coded masks come from entries 0, 3 and so on to 255, which makes 342 values in all. Even
// at their longest they must take less than the buffer's 4104 bytes.
static_assert((kMaxQueryEntries + kCodedMasks) * kMaxCodedBytesPerValue <
              CodedQueryBlock().data.size());

std::uint32_t entriesPerBlock(BlockMode mode) {
    switch (mode) {
        case BlockMode::ms750: return kMaxQueryEntries / 4;
        case BlockMode::ms1500: return kMaxQueryEntries / 2;
        default: return kMaxQueryEntries;
    }
}

// The count is below the block size on entry, which keeps the index in range. The short modes
// never write past their 64 or 128 entries, so the rest stay zero.
void quor_query_frame_callback(const QuorEngine& /*engine*/, const SubFingerprint& frame,
                               void* userData) {
    auto& context = *static_cast<QueryContext*>(userData);
    QuorQueryBlock& block = context.block;
    block.words[block.count] = frame.word;
    block.masks[block.count] = frame.mask.value_or(0);
    if (++block.count == context.config.entries_per_block) {
        // Emptied before the callback, whatever the callback's lines lead to.
        const QuorQueryBlock full = block;
        block.count = 0;
        context.config.block_callback(full, context.config.user_data);
    }
}

QuorEngineConfig engineConfig(const QuorQueryConfig& config, QueryContext* context) {
    const QuorEngineConfig own{
        .block_mode = config.block_mode,
        .variant = config.variant,
        .carried = config.carried,
        .frame_callback = quor_query_frame_callback,
        .user_data = context,
        .noise_start = &kNoiseSetA,
    };
    return engineConfigOf(config, own);
}

}  // namespace

bool quor_query_validate_config(QuorQueryConfig& config) {
    // Written even if the configuration is then refused. The frame callback compares its count
    // with this, and at 0 would not see a block as full.
    config.entries_per_block = entriesPerBlock(config.block_mode);
    return config.variant == Variant::withMask && config.block_callback != nullptr &&
           quor_engine_validate_config(engineConfig(config, nullptr));
}

void quor_query_destroy(QueryContext* context) {
    deleteHost(context);
}

QueryPtr quor_query_create(QuorQueryConfig config) {
    if (!quor_query_validate_config(config)) {
        return nullptr;
    }
    QueryPtr context(makeHost<QueryContext>().release());
    context->config = config;
    context->engine = quor_engine_create(engineConfig(config, context.get()));
    return context;
}

void quor_query_write(QueryContext& context, ByteSpan data) {
    quor_engine_write(*context.engine, data);
}

void quor_query_reset(QueryContext& context) {
    context.block.count = 0;
    quor_engine_reset(*context.engine);
}

int quor_query_join_blocks(QuorQueryBlock& joined, const QuorQueryBlock& a,
                           const QuorQueryBlock& b) {
    // Cleared before the counts of a and b are read, so neither may be the same block as this.
    joined.count = 0;
    // In 32 bits, counts of 0xFFFFFFFF and 1 would add up to 0 and pass.
    if (std::uint64_t{a.count} + b.count > kMaxQueryEntries) {
        return kQueryRefused;
    }
    for (const QuorQueryBlock* part : {&a, &b}) {
        std::copy_n(part->words.begin(), part->count, joined.words.begin() + joined.count);
        std::copy_n(part->masks.begin(), part->count, joined.masks.begin() + joined.count);
        joined.count += part->count;
    }
    return 0;
}

int quor_query_compress_block(CodedQueryBlock& coded, const QuorQueryBlock& block) {
    if (block.count != kMaxQueryEntries) {
        return kQueryRefused;
    }
    std::array<std::uint32_t, kCodedMasks> masks{};
    for (std::size_t i = 0; i < masks.size(); ++i) {
        masks[i] = block.masks[i * kMaskStep];
    }
    QuorCoderState coder = quor_vlc_init_u32(quor_vlc_default_table());
    std::size_t bits = quor_vlc_encode_u32(coder, block.words, coded.data, 0);
    quor_vlc_reset_u32(coder);
    // The masks start at the very bit where the words end. Only the total is rounded up to bytes,
    // so 1001 bits take 126.
    bits += quor_vlc_encode_u32(coder, masks, coded.data, bits);
    coded.size = static_cast<std::uint32_t>((bits + 7) / 8);
    return 0;
}

}  // namespace zpsdk::quor
