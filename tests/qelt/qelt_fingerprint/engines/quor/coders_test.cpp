/*
 * Checks the coding of fingerprint words, from the code table up to whole query blocks and
 * two-list records. The table is tested by itself and against the format's document, then the
 * coder bit by bit, and then blocks and records are coded and read back with the readers of the
 * test support. Random words stand for ordinary input, and words built to need the longest codes
 * show that the worst case fits.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "qelt/qelt_fingerprint/engines/quor/query.h"
#include "qelt/qelt_fingerprint/engines/quor/two_list_record.h"
#include "qelt/qelt_fingerprint/engines/quor/word_coder.h"
#include "support/quor_streams.h"

namespace zpsdk::quor {
namespace {

using namespace test;
using testing::ElementsAre;

Words randomWords(std::size_t count) {
    // The count is the seed, so each run of the tests gets the same words for the same count.
    std::mt19937 random(count);
    Words words(count);
    std::ranges::generate(words, [&] { return static_cast<std::uint32_t>(random()); });
    return words;
}

// Every byte of every difference takes 16 bits, which is the most there is.
Words costliestWords(std::size_t count) {
    return unchained(Words(count, 0x3f3f3f3f));
}

TEST(QuorCoder, TheTableIsACompletePrefixCodeAndNeverChanges) {
    std::vector<int> timesReached(1 << 16);
    Words entries;
    for (const auto& [code, length] : quor_vlc_default_table().codes) {
        // Marks each 16-bit string whose lowest bits are this code; one of 14 bits marks 4
        // strings. If each string is marked exactly once, no code is the beginning of another and
        // no sequence of bits is without a code.
        for (std::size_t bits = code; bits < timesReached.size();
             bits += std::size_t{1} << length) {
            ++timesReached[bits];
        }
        entries.insert(entries.end(), {code, length});
    }
    EXPECT_EQ(std::ranges::count(timesReached, 1), 1 << 16);
    // Another complete prefix code would pass the check above, so the digest pins the codes
    // themselves.
    EXPECT_EQ(digest(entries), 0xac4f78cce5091c76);
}

// The codes of docs/formats/quor.md, whose rows give each byte, the length of its code and the code
// as bits in the order they are sent: "| 0x1f | 14 | 00110000100110 |".
std::vector<std::string> documentedCodes(std::istream& document) {
    std::vector<std::string> codes;
    for (std::string line; std::getline(document, line);) {
        if (!line.starts_with("| 0x")) {
            continue;
        }
        // Skips "| 0x", so that the cells start with the hexadecimal digits of the byte.
        std::istringstream cells(line.substr(4));
        unsigned byte = 0;
        std::size_t length = 0;
        std::string bits;
        char bar = 0;
        // The switch back to decimal is needed because hex stays set on the stream: a length of 14
        // would be read as 20.
        cells >> std::hex >> byte >> bar >> std::dec >> length >> bar >> bits >> bar;
        EXPECT_TRUE(cells && bar == '|' && bits.find_first_not_of("01") == std::string::npos)
            << line;
        // The rows must come in the order of their bytes without a gap, as the place in the list
        // is all that ties a code to its byte.
        EXPECT_EQ(byte, codes.size()) << line;
        EXPECT_EQ(length, bits.size()) << line;
        codes.push_back(bits);
    }
    return codes;
}

TEST(QuorCoder, TheFormatsDocumentHoldsTheWholeTable) {
    std::vector<std::string> expected;
    for (const auto& [code, length] : quor_vlc_default_table().codes) {
        std::string& bits = expected.emplace_back();
        for (unsigned i = 0; i < length; ++i) {
            // The lowest bit is sent first, so a code of 3 with a length of 3 is written as 110.
            bits += ((code >> i) & 1U) != 0 ? '1' : '0';
        }
    }
    std::ifstream document(ZPSDK_DOCS "/formats/quor.md");
    ASSERT_TRUE(document.is_open());
    EXPECT_EQ(documentedCodes(document), expected);
}

TEST(QuorCoder, GoesOnWithItsChainFromAnyBitUntilItIsReset) {
    // Starts with all bits set, so that the output shows which ones the coder touches. The bits
    // ahead of the first code stay set, the unused bits of the last byte written are cleared, and
    // the byte after it keeps its value.
    Bytes output(12, 0xff);
    QuorCoderState coder = quor_vlc_init_u32(quor_vlc_default_table());
    EXPECT_EQ(quor_vlc_encode_u32(coder, {}, output, 3), 0);
    EXPECT_EQ(quor_vlc_encode_u32(coder, Words{5}, output, 13), 32);
    // The same word again differs by nothing from the one before it and takes one bit for each of
    // its four bytes. After the reset it costs 32 bits once more.
    EXPECT_EQ(quor_vlc_encode_u32(coder, Words{5}, output, 45), 4);
    quor_vlc_reset_u32(coder);
    EXPECT_EQ(quor_vlc_encode_u32(coder, Words{5}, output, 49), 32);
    EXPECT_THAT(output, ElementsAre(0xff, 0xbf, 0, 0, 0, 0xe0, 0x0b, 0, 0, 0, 0, 0xff));
}

TEST(QuorCoder, AQueryBlockHoldsEveryWordAndEveryThirdMask) {
    for (const Words& words : {randomWords(256), costliestWords(256), Words(256)}) {
        QuorQueryBlock block{.count = 256};
        std::ranges::copy(words, block.words.begin());
        // The masks are the words in reverse, so that a mix-up of the two lists would show.
        std::ranges::reverse_copy(words, block.masks.begin());
        CodedQueryBlock coded;
        ASSERT_EQ(quor_query_compress_block(coded, block), 0);
        const QueryBlock read = readQueryBlock(coded.bytes());
        EXPECT_EQ(read.words, words);
        EXPECT_EQ(read.masks, everyNth(block.masks, 3));
    }
}

TEST(QuorCoder, RefusesToCodeAPartOfABlockOrToJoinMoreThanOne) {
    CodedQueryBlock coded;
    EXPECT_EQ(quor_query_compress_block(coded, {.count = 255}), kQueryRefused);
    // 157 + 100 is 257, one more than a block holds. UINT32_MAX + 100 wraps around to 99 in 32
    // bits, so a check of the plain sum would let it through.
    for (const std::uint32_t count : {157U, UINT32_MAX}) {
        // The count starts at 1 to show that a refused join sets it to 0.
        QuorQueryBlock joined{.count = 1};
        EXPECT_EQ(quor_query_join_blocks(joined, {.count = count}, {.count = 100}), kQueryRefused);
        EXPECT_EQ(joined.count, 0);
    }
}

TEST(QuorCoder, ATwoListRecordChainsEachListAcrossItsChunks) {
    struct Case {
        Words first;
        Words second;
        std::size_t firstChunks;
    };
    // A chunk holds 4096 words: that many still fit into one, and one more opens a second. An
    // empty list has a chunk too.
    for (const Case& c : {Case{{}, {}, 1},
                          {{7}, {}, 1},
                          {costliestWords(4096), costliestWords(9), 1},
                          {randomWords(4097), randomWords(100), 2}}) {
        QuorChunkLists lists;
        quor_gen_lists_init(lists);
        for (const std::uint32_t word : c.first) {
            ASSERT_TRUE(storeWord(lists.first, word));
        }
        for (const std::uint32_t word : c.second) {
            ASSERT_TRUE(storeWord(lists.second, word));
        }
        EXPECT_EQ(lists.first.size(), c.firstChunks);
        EXPECT_THAT(thinOut(lists.first, 4), testing::ElementsAreArray(everyNth(c.first, 4)));

        const TwoListRecord record = readTwoListRecord(codeTwoListRecord(lists));
        EXPECT_EQ(record.first, c.first);
        EXPECT_EQ(record.second, c.second);
    }
}

}  // namespace
}  // namespace zpsdk::quor
