// The fingerprint framework from above: its start-up, its algorithms, and opening a session on one.
// What can be done with a session is in session/session.h.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/session/session.h"
#include "qelt/qelt_lifecycle.h"

namespace zpsdk {

// As Lifecycle::initialize and shutdown.
ResultCode qelt_fingerprint_initialize();
ResultCode qelt_fingerprint_shutdown();
inline constexpr Service kFingerprintService{qelt_fingerprint_initialize,
                                             qelt_fingerprint_shutdown};

// How many records have a name and an init slot that succeeded; 0 while the framework is down.
ResultCode qelt_fingerprint_alg_count(std::uint32_t* outCount);

// Describes the record at `index` among those that have a name. Any output may be null.
ResultCode qelt_fingerprint_alg_info(std::uint32_t index, std::uint32_t* outInternalId,
                                     AlgorithmKind* outKind, const char** outName,
                                     const char** outVersion, const char** outCodeName);

// After a failure `*outSession` is null.
ResultCode qelt_fingerprint_create(std::uint32_t internalId, const AudioFormat& audio,
                                   std::uint32_t flags, const BlockReceiver& receiver,
                                   FingerprintSession** outSession);
ResultCode qelt_fingerprint_create_frames(std::uint32_t internalId, const FrameFormat& format,
                                          const BlockReceiver& receiver,
                                          FingerprintSession** outSession);

}  // namespace zpsdk
