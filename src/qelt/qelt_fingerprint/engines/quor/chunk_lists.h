// Sub-fingerprints of a stream of any length, kept in chunks so that none ever has to move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qelt/qelt_fingerprint/engines/quor/code_table.h"
#include "qelt/qelt_memory.h"

namespace zpsdk::quor {

constexpr std::size_t kChunkCapacity = 4096;

using QuorChunk = HostVector<std::uint32_t>;
using ChunkList = HostList<QuorChunk>;

// Adds an empty chunk with room for kChunkCapacity entries. Throws std::bad_alloc, and the list is
// then as it was.
void quor_chunks_append(ChunkList& list);

// The list is not empty.
QuorChunk& quor_chunks_last(ChunkList& list);

void quor_chunks_free(ChunkList& list);

// The chunks of the copy have no room to spare. Throws std::bad_alloc.
ChunkList quor_chunks_copy(const ChunkList& list);

// False if the word needed a new chunk and there was no memory for one.
[[nodiscard]] bool storeWord(ChunkList& list, std::uint32_t word);

std::uint32_t countWords(const ChunkList& list);

// The first word and every `step`-th after it. `step` divides kChunkCapacity. Throws
// std::bad_alloc.
HostVector<std::uint32_t> thinOut(const ChunkList& list, std::size_t step);

// Part of the stored formats: a header is seven little-endian words, of which these five begin
// every kind.
struct QuorHeaderStart {
    static constexpr std::uint32_t kWords = 7;

    std::uint32_t firstMark = 0x10000;
    std::uint32_t secondMark = 0x10001;
    std::uint32_t tableId = quor_vlc_default_table().id;
    std::uint32_t firstOffset = 0;  // in words, from the start of the header
    std::uint32_t firstCount = 0;
};

// The header of a record with two lists.
struct QuorBlockHeader : QuorHeaderStart {
    std::uint32_t secondOffset = 0;
    std::uint32_t secondCount = 0;
};
static_assert(sizeof(QuorBlockHeader) == QuorBlockHeader::kWords * sizeof(std::uint32_t));

// The header of a nano or micro result, which has no second list.
struct QuorValuesHeader : QuorHeaderStart {
    std::uint32_t valueCount = 0;  // the number of reduced values
    std::uint32_t shift = 0;       // the subsample shift
};
static_assert(sizeof(QuorValuesHeader) == QuorValuesHeader::kWords * sizeof(std::uint32_t));

struct QuorChunkLists {
    QuorBlockHeader header;
    ChunkList first;
    ChunkList second;  // without a chunk where only one list is kept
};

// Gives each list its first chunk. Throws std::bad_alloc.
void quor_gen_lists_init(QuorChunkLists& lists);

// Empties the lists and the header, but keeps the first chunks for what comes next.
void quor_gen_lists_reset(QuorChunkLists& lists);

void quor_gen_lists_free(QuorChunkLists& lists);

}  // namespace zpsdk::quor
