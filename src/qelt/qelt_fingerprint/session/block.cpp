/*
 * Makes blocks, checks their handles, gives out their fields and texts, and releases them. The
 * public calls run inside catchingFailures, so the require helpers may throw and the caller still
 * gets a code. Questions go to the slots of the record that the block was made with. A data answer
 * arrives in a temporary text, so it is kept in a map in the block, and the caller gets the map's
 * pointer.
 */
#include "qelt/qelt_fingerprint/session/block.h"

#include <utility>

#include "qelt/qelt_guard.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

const AlgorithmInterface& recordToAsk(const FingerprintBlock* block, const char* key,
                                      const char** outText) {
    require(key != nullptr && outText != nullptr, kInvalidArgument);
    requireBlock(block);
    // The callers read a slot through the returned reference, so a block without a record is
    // refused here.
    require(block->record != nullptr, kInvalidArgument);
    return *block->record;
}

// An answer that is already there stays, since an earlier caller may still be reading it.
const char* keepAnswer(FingerprintBlock& block, const char* key, const char* answer) {
    // The map is made at the first answer, so a block that is never asked carries none.
    if (block.answers == nullptr) {
        requireOk(qelt_stringmap_create(OutPtr(block.answers), 0));
    }
    StringMap* answers = block.answers.get();
    const char* kept = nullptr;
    // Asking again and getting an equal answer returns the pointer that is already in the map. A
    // missing or different answer is inserted.
    if (qelt_stringmap_lookup(answers, key, 0, &kept) != kOk ||
        !qelt_string_equal(kept, answer, false)) {
        requireOk(qelt_stringmap_insert(answers, key, answer));
        // Reads the pointer back from the map, because `answer` belongs to the caller's HostText
        // and ends with it.
        requireOk(qelt_stringmap_lookup(answers, key, 0, &kept));
    }
    return kept;
}

}  // namespace

BlockPtr makeBlock(const AlgorithmInterface& record, HostBytes data, const BlockTiming& timing,
                   std::uint32_t sequence) {
    BlockPtr block(makeHost<FingerprintBlock>().release());
    // The block keeps a pointer to the record, not a copy, so the record must outlive it: the info
    // calls and the release go through it.
    block->record = &record;
    block->data = std::move(data);
    block->timing = timing;
    block->sequence = sequence;
    return block;
}

void requireBlock(const FingerprintBlock* block, Site site) {
    requireHandle(block, Package::fingerprint, Reason::wrongHandle, site);
}

ResultCode qelt_fingerprint_block_release(FingerprintBlock* block) {
    return catchingFailures(kFrameworkSource, [&] {
        requireBlock(block);
        // Must come before deleteHost, since the slot works on the block and its private data. Its
        // code is ignored, so the block is freed even if the slot reports a failure.
        if (!block->privateData.empty() && block->record->free_private != nullptr) {
            block->record->free_private(block);
        }
        deleteHost(block);
    });
}

ResultCode qelt_fingerprint_block_fields(const FingerprintBlock* block, const void** outData,
                                         std::uint64_t* outSize, std::uint64_t* outDurationUs,
                                         std::uint64_t* outTimestampUs, std::uint8_t* outFirst,
                                         std::uint32_t* outSequence) {
    return catchingFailures(kFrameworkSource, [&] {
        requireBlock(block);
        // The caller gets a pointer to the block's own bytes, which is good until the block is
        // released.
        setOptional(outData, block->data.data());
        setOptional(outSize, block->data.size());
        setOptional(outDurationUs, block->timing.durationUs);
        setOptional(outTimestampUs, block->timing.timestampUs);
        setOptional(outFirst, block->timing.first);
        setOptional(outSequence, block->sequence);
    });
}

ResultCode qelt_fingerprint_block_info(const FingerprintBlock* block, const char* key,
                                       const char** outText) {
    return catchingFailures(kFrameworkSource, [&] {
        const AlgorithmInterface& record = recordToAsk(block, key, outText);
        // The slot writes the text itself, and its code is returned, not thrown: an empty slot
        // simply gives kUnsupported.
        return callSlot(record.get_block_info, block, key, *outText);
    });
}

ResultCode qelt_fingerprint_block_data_info(FingerprintBlock* block, const char* key,
                                            const char** outText) {
    return catchingFailures(kFrameworkSource, [&] {
        HostText answer;
        // Any code but kOk is thrown here, so `*outText` keeps its old value unless there is an
        // answer to store.
        requireOk(callSlot(recordToAsk(block, key, outText).get_data_info, block, key, answer));
        *outText = keepAnswer(*block, key, answer.get());
    });
}

}  // namespace zpsdk
