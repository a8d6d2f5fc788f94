/*
 * Builds the "FINGERPRINT" document for algorithms that give one block per stream. The list is
 * checked first, then the root gets its times and audio, and the block's data follows if there is
 * one.
 */
#include "qelt/qelt_fingerprint/session/whole_stream.h"

namespace zpsdk {

const FingerprintBlock* onlyBlock(BlockList blocks) {
    require(blocks.size() <= 1, kUnsupported);
    if (blocks.empty()) {
        return nullptr;
    }
    requireBlock(blocks.front());
    return blocks.front();
}

XmlPtr startDocument(FingerprintSession* session, WholeStreamState& state,
                     const FingerprintBlock* block, const BlockTiming& withoutBlock) {
    // Without a block, the total runs up to this call; with one, the time already marked stands.
    if (block == nullptr) {
        state.timer.markTotal();
    }
    XmlPtr root;
    requireOk(fingerprint_create_document_xml(session, root, state.timer.computeMs(),
                                              state.timer.totalMs()));
    const BlockTiming& timing = block != nullptr ? block->timing : withoutBlock;
    requireOk(fingerprint_add_audio_xml(session->audio, wholeMs(timing.timestampUs),
                                        wholeMs(timing.durationUs), *root));
    return root;
}

HostText wholeStreamDocument(FingerprintSession* session, WholeStreamState& state,
                             BlockList blocks) {
    const FingerprintBlock* block = onlyBlock(blocks);
    // The integer division cuts to whole seconds: 2,700,000 microseconds become 2, reported as
    // 2,000 ms.
    const std::uint64_t seconds =
        session->audio.durationUs(state.bytesWritten) / kMicrosecondsPerSecond;
    const XmlPtr root =
        startDocument(session, state, block, {.durationUs = seconds * kMicrosecondsPerSecond});
    if (block != nullptr) {
        addBase64Data(*root, block->data, block->data.size());
    }
    return renderDocument(*root);
}

}  // namespace zpsdk
