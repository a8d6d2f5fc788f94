/*
 * Builds the record in one buffer sized for the worst case, then cuts it to the length used. Each
 * list is coded as a chain of its own and starts on a word boundary. The header is copied in last,
 * since the second offset is known only once the first list is coded.
 */
#include "qelt/qelt_fingerprint/engines/quor/two_list_record.h"

#include <cstring>

#include "qelt/qelt_fingerprint/engines/quor/word_coder.h"

namespace zpsdk::quor {
namespace {

constexpr std::size_t kBitsPerWord = 32;

// Codes the list as one chain from a word of the record on. Returns the first word after it.
std::uint32_t codeList(const ChunkList& list, std::span<std::uint8_t> record,
                       std::uint32_t firstWord) {
    QuorCoderState coder = quor_vlc_init_u32(quor_vlc_default_table());
    std::size_t bit = firstWord * kBitsPerWord;
    // The coder's state lives across the chunks, so chunk borders leave no trace in the coded
    // bits.
    for (const QuorChunk& chunk : list) {
        bit += quor_vlc_encode_u32(coder, chunk, record, bit);
    }
    return static_cast<std::uint32_t>((bit + kBitsPerWord - 1) / kBitsPerWord);
}

}  // namespace

HostBytes codeTwoListRecord(QuorChunkLists& lists) {
    QuorBlockHeader& header = lists.header;
    header.firstCount = countWords(lists.first);
    header.secondCount = countWords(lists.second);
    const std::size_t total = std::size_t{header.firstCount} + header.secondCount;
    // A list's first value takes 4 bytes of its 8, which leaves room for rounding up to a word and
    // for the byte that the coder clears after its last bit.
    HostBytes record(sizeof header + total * kMaxCodedBytesPerValue);

    header.firstOffset = QuorBlockHeader::kWords;
    header.secondOffset = codeList(lists.first, record, header.firstOffset);
    record.resize(codeList(lists.second, record, header.secondOffset) * sizeof(std::uint32_t));
    std::memcpy(record.data(), &header, sizeof header);
    return record;
}

}  // namespace zpsdk::quor
