/*
 * Stores words in a list of chunks, of which only the last may be partly full. storeWord fills
 * that one and opens another when it reaches kChunkCapacity, so a list needs its first chunk from
 * quor_gen_lists_init before any word, and thinOut relies on the earlier chunks being full.
 */
#include "qelt/qelt_fingerprint/engines/quor/chunk_lists.h"

#include <new>
#include <utility>

namespace zpsdk::quor {

void quor_chunks_append(ChunkList& list) {
    QuorChunk chunk;
    // Room is reserved before the chunk joins the list, so a failure here leaves no chunk behind.
    chunk.reserve(kChunkCapacity);
    list.push_back(std::move(chunk));
}

QuorChunk& quor_chunks_last(ChunkList& list) {
    return list.back();
}

void quor_chunks_free(ChunkList& list) {
    list.clear();
}

ChunkList quor_chunks_copy(const ChunkList& list) {
    return list;
}

bool storeWord(ChunkList& list, std::uint32_t word) {
    try {
        if (quor_chunks_last(list).size() == kChunkCapacity) {
            quor_chunks_append(list);
        }
        quor_chunks_last(list).push_back(word);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::uint32_t countWords(const ChunkList& list) {
    std::size_t count = 0;
    for (const QuorChunk& chunk : list) {
        count += chunk.size();
    }
    return static_cast<std::uint32_t>(count);
}

HostVector<std::uint32_t> thinOut(const ChunkList& list, std::size_t step) {
    HostVector<std::uint32_t> kept;
    // Rounds up: 4097 words at a step of 4 keep 1025.
    kept.reserve((countWords(list) + step - 1) / step);
    for (const QuorChunk& chunk : list) {
        // Each chunk can start again at 0, because a full one holds a whole number of steps.
        for (std::size_t i = 0; i < chunk.size(); i += step) {
            kept.push_back(chunk[i]);
        }
    }
    return kept;
}

void quor_gen_lists_init(QuorChunkLists& lists) {
    quor_chunks_append(lists.first);
    quor_chunks_append(lists.second);
}

void quor_gen_lists_reset(QuorChunkLists& lists) {
    lists.header = {};
    for (ChunkList* list : {&lists.first, &lists.second}) {
        // A list that was never given a chunk stays without one.
        if (!list->empty()) {
            list->resize(1);
            list->front().clear();
        }
    }
}

void quor_gen_lists_free(QuorChunkLists& lists) {
    quor_chunks_free(lists.first);
    quor_chunks_free(lists.second);
}

}  // namespace zpsdk::quor
