/*
 * Joins raw half blocks two by two into coded whole blocks. The public function checks the session
 * and the number of blocks, then joinPair copies both halves out, joins and codes them, and wraps
 * the bytes in a new block. Failures travel as exceptions up to catchingFailures, which turns them
 * into the result code.
 */
#include "qelt/qelt_fingerprint/adapters/quor/pair_join.h"

#include <cstring>
#include <utility>

#include "qelt/qelt_fingerprint/adapters/quor/family.h"
#include "qelt/qelt_fingerprint/engines/quor/query.h"

namespace zpsdk::quor {
namespace {

// The engine's own status goes into the log line, because the Failure carries kInvalidState
// whatever the status was.
void requireAccepted(int status, const char* message, Site site = Site::here()) {
    if (status != 0) {
        logLine(site.line, kOrvaneSource.name, ZPSDK_LOG_ERROR, kInvalidState, message, status);
        throw Failure{kInvalidState, site};
    }
}

// A caller can pass the blocks of any algorithm.
QuorQueryBlock halfOf(const FingerprintBlock& block) {
    QuorQueryBlock half;
    require(block.data.size() == sizeof half, kInvalidState);
    std::memcpy(&half, block.data.data(), sizeof half);
    return half;
}

BlockPtr joinPair(const AlgorithmInterface& record, const FingerprintBlock* first,
                  const FingerprintBlock* second) {
    requireBlock(first);
    requireBlock(second);
    // The flag on the first half is fine: that pair opens a run, and the joined block takes the
    // flag over with the timing.
    require(!second->timing.first, kDiscontinuity);

    QuorQueryBlock whole;
    requireAccepted(quor_query_join_blocks(whole, halfOf(*first), halfOf(*second)),
                    "Failed to combine QUOR fingerprint blocks. (rc = %d)");
    CodedQueryBlock coded;
    requireAccepted(quor_query_compress_block(coded, whole),
                    "Failed to compress combined QUOR fingerprint block. (rc = %d)");

    // Start and flag come from the first half, and the durations add up: 1,486,077 + 1,486,077 =
    // 2,972,154 us, just what a plain 3 s block has.
    BlockTiming timing = first->timing;
    timing.durationUs += second->timing.durationUs;
    return makeBlock(record, copyBytes(coded.bytes()), timing, first->sequence);
}

}  // namespace

ResultCode alg2_quor_join_blocks(const FingerprintSession* session, BlockList blocks,
                                 HostVector<BlockPtr>& joined) {
    return catchingFailures(kOrvaneSource, [&] {
        requireSession(session);
        require(blocks.size() >= 2, kTooFewBlocks);
        // Integer division drops an odd block: 5 blocks make 2 pairs, (0, 1) and (2, 3), and block
        // 4 is not read.
        HostVector<BlockPtr> pairs(blocks.size() / 2);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            pairs[i] = joinPair(*session->record, blocks[2 * i], blocks[2 * i + 1]);
        }
        joined = std::move(pairs);
    });
}

}  // namespace zpsdk::quor
