// The query front end: collects sub-fingerprints and their weak-bit masks into blocks of a few
// seconds, and codes those for sending.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/engines/quor/engine.h"

namespace zpsdk::quor {

constexpr std::uint32_t kMaxQueryEntries = 256;

// Emitted as it stands by the one algorithm whose blocks are too short to code.
struct QuorQueryBlock {
    std::array<std::uint32_t, kMaxQueryEntries> words{};
    std::array<std::uint32_t, kMaxQueryEntries> masks{};
    std::uint32_t count = 0;
};
static_assert(sizeof(QuorQueryBlock) == 2052);

struct CodedQueryBlock {
    [[nodiscard]] ByteSpan bytes() const { return std::span(data).first(size); }

    std::array<std::uint8_t, 4104> data{};
    std::uint32_t size = 0;
};

// Receives each block once it is full. It must not throw.
using QuorBlockCallback = void (*)(const QuorQueryBlock& block, void* userData);

// See QuorEngineConfig. The variant must be the one with masks.
struct QuorQueryConfig {
    BlockMode block_mode = BlockMode::ms3000;
    std::uint32_t quality = 0;
    Variant variant = Variant::withMask;
    SilenceFill silence_fill = SilenceFill::noise;
    std::uint32_t sample_rate = 0;
    SampleCoding sample_format = SampleCoding::unknown;
    std::uint32_t channels = 0;
    std::uint32_t carried = 0;
    QuorBlockCallback block_callback = nullptr;
    void* user_data = nullptr;
    SilenceOption silence_option = SilenceOption::lowThreshold;
    std::uint32_t entries_per_block = 0;  // written by validation
};

bool quor_query_validate_config(QuorQueryConfig& config);

struct QueryContext;

void quor_query_destroy(QueryContext* context);

using QueryPtr = Owned<QueryContext, quor_query_destroy>;

QueryPtr quor_query_create(QuorQueryConfig config);

void quor_query_write(QueryContext& context, ByteSpan data);

// Starts a new stream, and drops the block that was being filled.
void quor_query_reset(QueryContext& context);

// These two return 0, or kQueryRefused.
constexpr int kQueryRefused = 1;

// Refuses more than kMaxQueryEntries in all, and then leaves `joined` with a count of 0. `joined`
// is neither of the others.
int quor_query_join_blocks(QuorQueryBlock& joined, const QuorQueryBlock& a,
                           const QuorQueryBlock& b);

// Codes all the words, then every third mask. Refuses any count but kMaxQueryEntries.
int quor_query_compress_block(CodedQueryBlock& coded, const QuorQueryBlock& block);

}  // namespace zpsdk::quor
