// The 1.5 s query emits half blocks, uncoded. Its document holds them joined in pairs and coded.
#pragma once

#include "qelt/qelt_fingerprint/session/session.h"

namespace zpsdk::quor {

// An odd block at the end is left out. The soft results are kTooFewBlocks, and kDiscontinuity for a
// pair whose halves belong to different runs of audio. `joined` is set only for kOk.
ResultCode alg2_quor_join_blocks(const FingerprintSession* session, BlockList blocks,
                                 HostVector<BlockPtr>& joined);

}  // namespace zpsdk::quor
