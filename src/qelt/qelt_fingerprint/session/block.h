// One piece of an algorithm's output. A block is independent of the session that emitted it.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_stringmap.h"

namespace zpsdk {

// The stretch of audio that a block stands for.
struct BlockTiming {
    std::uint64_t durationUs = 0;
    std::uint64_t timestampUs = 0;
    bool first = false;  // no block of the same run of audio came before it
};

}  // namespace zpsdk

struct FingerprintBlock {
    static constexpr std::uint32_t kMagic = 0x65433456;  // "V4Ce"

    std::uint32_t magic = kMagic;
    const zpsdk::AlgorithmInterface* record = nullptr;
    zpsdk::HostBytes data;
    zpsdk::BlockTiming timing;
    std::uint32_t sequence = 0;
    zpsdk::HostBytes privateData;  // for the adapter's own use
    zpsdk::StringMapPtr answers;   // keeps the texts of data_info alive
};

namespace zpsdk {

ResultCode qelt_fingerprint_block_release(FingerprintBlock* block);

using BlockPtr = Owned<FingerprintBlock, qelt_fingerprint_block_release>;

// Throws std::bad_alloc.
BlockPtr makeBlock(const AlgorithmInterface& record, HostBytes data, const BlockTiming& timing,
                   std::uint32_t sequence);

// Throws a Failure for null and for anything but a block.
void requireBlock(const FingerprintBlock* block, Site site = Site::here());

// Any output may be null.
ResultCode qelt_fingerprint_block_fields(const FingerprintBlock* block, const void** outData,
                                         std::uint64_t* outSize, std::uint64_t* outDurationUs,
                                         std::uint64_t* outTimestampUs, std::uint8_t* outFirst,
                                         std::uint32_t* outSequence);

ResultCode qelt_fingerprint_block_info(const FingerprintBlock* block, const char* key,
                                       const char** outText);

// The text may be null, and belongs to the block.
ResultCode qelt_fingerprint_block_data_info(FingerprintBlock* block, const char* key,
                                            const char** outText);

}  // namespace zpsdk
