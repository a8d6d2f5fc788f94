// One running stream of one algorithm: it cuts the caller's bytes into whole frames, keeps the
// position in time, and passes the adapter's blocks on. One thread at a time may use a session.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/session/block.h"
#include "qelt/qelt_outbuffer.h"

namespace zpsdk {

// Where a session's blocks go. Without a callback none are made.
struct BlockReceiver {
    void (*callback)(void* userData, FingerprintSession* session, BlockPtr block) = nullptr;
    void* userData = nullptr;
};

// What every adapter's state begins with. See adapter.h.
struct AdapterState {
    // The answer to a session that has no state. A state type may name another.
    static constexpr ResultCode kWithoutState = kInvalidState;

    std::uint32_t magic = 0;
};

struct FingerprintSession {
    static constexpr std::uint32_t kMagic = 0x12398700;

    std::uint32_t magic = kMagic;
    const AlgorithmInterface* record = nullptr;
    BlockReceiver receiver;
    AdapterState* state = nullptr;  // owned by the adapter
    AudioFormat audio;              // all zero in a frame session
    OutBufferPtr buffer;

    // The PCM position goes on from the timestamp of the first write, or of the last that jumped.
    std::uint64_t baseUs = 0;
    std::uint64_t bytesSinceBase = 0;

    std::uint64_t frameTimeUs = 0;
    std::uint32_t nextSequence = 1;
};

// Null is accepted.
ResultCode qelt_fingerprint_release(FingerprintSession* session);

using SessionPtr = Owned<FingerprintSession, qelt_fingerprint_release>;

// These throw a Failure or std::bad_alloc.
SessionPtr openPcmSession(const AlgorithmInterface& record, const AudioFormat& audio,
                          std::uint32_t flags, const BlockReceiver& receiver);
SessionPtr openFrameSession(const AlgorithmInterface& record, const FrameFormat& format,
                            const BlockReceiver& receiver);

// Throws a Failure for null and for anything but a session with a record.
void requireSession(const FingerprintSession* session, Site site = Site::here());

// A timestamp of 0 continues the stream. One that jumps restarts the algorithm: the data is then
// processed all the same, and the result is kDiscontinuity. `outComplete` may be null.
ResultCode qelt_fingerprint_write(FingerprintSession* session, const void* data, std::uint64_t size,
                                  std::uint64_t timestampUs, std::uint8_t* outComplete);
ResultCode qelt_fingerprint_write_frames(FingerprintSession* session, const Frames& frames,
                                         std::uint64_t timestampUs, std::uint8_t* outComplete);
ResultCode qelt_fingerprint_write_data(FingerprintSession* session, const void* data,
                                       std::uint64_t size, std::uint8_t* outComplete);

// `outEndFlags` may be null. The session takes further writes afterwards.
ResultCode qelt_fingerprint_end_of_write(FingerprintSession* session, std::uint32_t* outEndFlags);

// The text may be null, and is not the caller's.
ResultCode qelt_fingerprint_get_info(FingerprintSession* session, const char* key,
                                     const char** outText);

// The size counts the NUL. The caller frees the text with qelt_fingerprint_free_output.
ResultCode qelt_fingerprint_retrieve(FingerprintSession* session, BlockList blocks,
                                     const char* option, char** outText, std::uint64_t* outSize);
void qelt_fingerprint_free_output(char* text);

// How an adapter delivers a block. The first form takes the data over and the second copies it.
// Whatever nobody receives is freed.
ResultCode fingerprint_emit_block(FingerprintSession* session, HostBytes&& data,
                                  const BlockTiming& timing, HostBytes privateData = {});
ResultCode fingerprint_emit_block(FingerprintSession* session, ByteSpan data,
                                  const BlockTiming& timing, HostBytes privateData = {});

}  // namespace zpsdk
