/*
 * Runs a session from opening to release, between the caller's functions and the slots of an
 * algorithm's record. PCM goes through a buffer that cuts it into chunks for the adapter, whereas
 * frames and raw data go to their slots directly. Writes also track the position in time, so that
 * a timestamp far from the expected one is signalled to the adapter before the new data reaches
 * it. Blocks come back through the emit functions, which number them and pass them to the
 * receiver. End of write flushes the buffer before the adapter finishes, and retrieval turns
 * blocks into output text.
 */
#include "qelt/qelt_fingerprint/session/session.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "qelt/qelt_guard.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

// Applies when the adapter names no hop size.
constexpr std::uint64_t kMaxFramesPerChunk = 1024;
// The time that one write of frames is taken to cover, whatever its number of rows.
constexpr std::uint64_t kFrameWriteUs = 100'000;

// A larger jump between two writes means the caller has sought or changed source.
constexpr std::uint64_t kMaxTimestampJumpUs = 100'000;

// A frame session has a buffer too, so that ending and releasing are the same for both kinds.
constexpr std::uint64_t kFrameBufferUnit = 64;
constexpr std::uint64_t kFrameBufferLimit = 4096;

// What the chunks of one write share. The buffer doesn't listen to its consumer, so the first
// failure waits here.
struct ChunkContext {
    // Borrowed; the context lives on the stack of the call that writes or flushes.
    FingerprintSession* session;
    std::uint64_t timestampUs;
    // Reset for each chunk, so the caller learns what the last chunk reported, or false if no
    // chunk came out.
    bool complete = false;
    ResultCode firstFailure = kOk;
};

// Later chunks still reach the adapter after a failure. If the second of three chunks fails and
// the third succeeds, the second's code is what the write reports.
void qelt_fingerprint_chunk_callback(ByteSpan chunk, void* opaque) {
    auto& context = *static_cast<ChunkContext*>(opaque);
    context.complete = false;
    const ResultCode code = callSlot(context.session->record->write_pcm, context.session, chunk,
                                     context.timestampUs, context.complete);
    if (context.firstFailure == kOk) {
        context.firstFailure = code;
    }
}

// Moves the session into a pointer whose deleter is qelt_fingerprint_release, so a failure while
// opening also runs the adapter's destroy slot. That slot must therefore cope with a create that
// failed. The record is set at once because release refuses a session without one.
SessionPtr makeSession(const AlgorithmInterface& record, const BlockReceiver& receiver) {
    SessionPtr session(makeHost<FingerprintSession>().release());
    session->record = &record;
    session->receiver = receiver;
    return session;
}

// In bytes; 0 when the adapter takes any number of frames.
std::uint32_t hopSizeOf(FingerprintSession& session) {
    const char* text = nullptr;
    const ResultCode code = callSlot(session.record->get_info, &session, kHopSizeKey, text);
    // Running out of memory ends the opening. Any other failure merely means that the adapter
    // names no hop size.
    require(code != kOutOfMemory, code);
    return code == kOk ? static_cast<std::uint32_t>(qelt_string_atoi(text)) : 0;
}

// A zero on either side is never a jump: a timestamp of 0 continues the stream, and a position of
// 0 is a stream not yet placed. From a position of 2,000,000, a timestamp of 2,100,000 still
// continues and 2,100,001 jumps.
bool jumps(std::uint64_t positionUs, std::uint64_t timestampUs) {
    // Ordering the two first lets a step backwards count too, without the unsigned difference
    // wrapping round.
    const auto [earlier, later] = std::minmax(positionUs, timestampUs);
    return earlier != 0 && later - earlier > kMaxTimestampJumpUs;
}

// Tells the adapter of a jump, and gives the result of the write if all else goes well.
ResultCode signalJump(FingerprintSession& session, bool jumped) {
    if (jumped && session.record->discontinuity != nullptr) {
        requireOk(session.record->discontinuity(&session));
    }
    return jumped ? kDiscontinuity : kOk;
}

ByteSpan asBytes(const void* data, std::uint64_t size) {
    return {static_cast<const std::uint8_t*>(data), size};
}

// `takeData` is called only if the block is wanted.
template <typename TakeData>
ResultCode emit(FingerprintSession* session, bool hasData, TakeData takeData,
                const BlockTiming& timing, HostBytes& privateData) {
    // Empty data is refused even when nobody listens. Without a receiver no number is used up, so
    // numbering starts at 1 with the first block meant for a callback.
    return catchingFailures(kFrameworkSource, [&] {
        require(hasData, kInvalidArgument);
        requireSession(session);
        if (const BlockReceiver& receiver = session->receiver; receiver.callback != nullptr) {
            // Taken before the block is made, so a failed allocation leaves a gap rather than a
            // number used twice.
            const std::uint32_t sequence = session->nextSequence++;
            BlockPtr block = makeBlock(*session->record, takeData(), timing, sequence);
            block->privateData = std::move(privateData);
            // Ownership passes to the callback.
            receiver.callback(receiver.userData, session, std::move(block));
        }
    });
}

}  // namespace

SessionPtr openPcmSession(const AlgorithmInterface& record, const AudioFormat& audio,
                          std::uint32_t flags, const BlockReceiver& receiver) {
    SessionPtr session = makeSession(record, receiver);
    // Set before the create slot runs, so that the adapter can already read the format from the
    // session.
    session->audio = audio;
    requireOk(callSlot(record.create, audio, flags, session.get()));
    require(audio.bytesPerSecond() != 0, kInvalidArgument);

    const std::uint64_t frame = audio.bytesPerFrame();
    // Asked after create, because the get_info slot is given the session and may depend on the
    // state made there.
    const std::uint64_t hop = hopSizeOf(*session);
    // With a hop of 640 bytes both chunk sizes are 640. Without one, frames of 4 bytes give 4 and
    // 1024 * 4 = 4096. The last argument is the frame size in both cases.
    requireOk(qelt_outbuffer_create(OutPtr(session->buffer), 0, hop != 0 ? hop : frame,
                                    hop != 0 ? hop : kMaxFramesPerChunk * frame, frame));
    return session;
}

SessionPtr openFrameSession(const AlgorithmInterface& record, const FrameFormat& format,
                            const BlockReceiver& receiver) {
    SessionPtr session = makeSession(record, receiver);
    requireOk(callSlot(record.create_frames, format, session.get()));
    requireOk(qelt_outbuffer_create(OutPtr(session->buffer), 0, kFrameBufferUnit, kFrameBufferLimit,
                                    kFrameBufferUnit));
    return session;
}

void requireSession(const FingerprintSession* session, Site site) {
    requireHandle(session, Package::fingerprint, Reason::wrongHandle, site);
    require(session->record != nullptr, kInvalidArgument, site);
}

ResultCode qelt_fingerprint_release(FingerprintSession* session) {
    if (session == nullptr) {
        return kOk;
    }
    return catchingFailures(kFrameworkSource, [&] {
        requireSession(session);
        // The adapter goes first, as it needs the session to find its state. Its result is ignored
        // so that the session is freed even if it reports a failure.
        callSlot(session->record->destroy, session);
        deleteHost(session);
    });
}

ResultCode qelt_fingerprint_write(FingerprintSession* session, const void* data, std::uint64_t size,
                                  std::uint64_t timestampUs, std::uint8_t* outComplete) {
    return catchingFailures(kFrameworkSource, [&] {
        require(data != nullptr && size != 0, kInvalidArgument);
        requireSession(session);

        // False in a frame session, whose audio format is all zero.
        const bool hasPosition = session->audio.bytesPerSecond() != 0;
        // Where this write is expected to begin. At 32,000 bytes per second, a base of 5,000,000
        // and 32,000 bytes since then give 6,000,000.
        const std::uint64_t positionUs =
            session->baseUs + session->audio.durationUs(session->bytesSinceBase);
        const bool jumped = jumps(positionUs, timestampUs);
        // The first write and one that jumps set a new base. A small deviation does not: in the
        // example, a timestamp of 6,050,000 is passed to the adapter, but the position still
        // counts from 5,000,000.
        if (hasPosition && (jumped || session->bytesSinceBase == 0)) {
            session->baseUs = timestampUs;
            session->bytesSinceBase = 0;
        }
        session->bytesSinceBase += size;
        // Comes before the buffer is written, so the adapter hears of the jump before it gets the
        // chunks of this write. The outcome is held back until the end, since a failure takes
        // precedence over kDiscontinuity.
        const ResultCode outcome = signalJump(*session, jumped);

        require(session->record->write_pcm != nullptr, kUnsupported);
        // The chunks of one write share this one timestamp; it isn't advanced from chunk to chunk.
        ChunkContext context{session, timestampUs != 0 ? timestampUs : positionUs};
        requireOk(qelt_outbuffer_write(session->buffer.get(), asBytes(data, size),
                                       qelt_fingerprint_chunk_callback, &context));
        // The buffer's own result says nothing of the adapter, so its failure is looked up
        // separately.
        requireOk(context.firstFailure);
        setOptional(outComplete, context.complete);
        return outcome;
    });
}

ResultCode qelt_fingerprint_write_frames(FingerprintSession* session, const Frames& frames,
                                         std::uint64_t timestampUs, std::uint8_t* outComplete) {
    return catchingFailures(kFrameworkSource, [&] {
        require(frames.data != nullptr && frames.rows != 0 && frames.columns != 0,
                kInvalidArgument);
        requireSession(session);

        // The expected time is the last stamp plus 100,000. After a write at 500,000 it is
        // 600,000, so 700,000 still continues and 700,001 jumps.
        const bool jumped = jumps(session->frameTimeUs, timestampUs);
        const std::uint64_t stampUs = timestampUs != 0 ? timestampUs : session->frameTimeUs;
        // Moved on before the adapter runs, so a write that fails still advances the time.
        session->frameTimeUs = stampUs + kFrameWriteUs;
        const ResultCode outcome = signalJump(*session, jumped);

        bool complete = false;
        requireOk(callSlot(session->record->write_frames, session, frames, stampUs, complete));
        setOptional(outComplete, complete);
        return outcome;
    });
}

// Bypasses both the buffer and the time keeping. A size of 0 is passed on, unlike in the other
// writes.
ResultCode qelt_fingerprint_write_data(FingerprintSession* session, const void* data,
                                       std::uint64_t size, std::uint8_t* outComplete) {
    return catchingFailures(kFrameworkSource, [&] {
        require(data != nullptr, kInvalidArgument);
        requireSession(session);
        bool complete = false;
        requireOk(callSlot(session->record->write_data, session, asBytes(data, size), complete));
        setOptional(outComplete, complete);
    });
}

ResultCode qelt_fingerprint_end_of_write(FingerprintSession* session, std::uint32_t* outEndFlags) {
    return catchingFailures(kFrameworkSource, [&] {
        requireSession(session);
        // Checked before the flush, so an unsupported call leaves the buffered bytes where they
        // are.
        require(session->record->end_of_write != nullptr, kUnsupported);

        ChunkContext context{session, 0};
        // Hands over the bytes still held back before the adapter finishes, or the end of the
        // stream would be missing from its result. They carry a timestamp of 0.
        qelt_outbuffer_flush(session->buffer.get(), qelt_fingerprint_chunk_callback, &context);
        requireOk(context.firstFailure);

        std::uint32_t endFlags = 0;
        requireOk(session->record->end_of_write(session, endFlags));
        setOptional(outEndFlags, endFlags);
    });
}

ResultCode qelt_fingerprint_get_info(FingerprintSession* session, const char* key,
                                     const char** outText) {
    return catchingFailures(kFrameworkSource, [&] {
        require(key != nullptr && outText != nullptr, kInvalidArgument);
        requireSession(session);
        const AlgorithmInterface& record = *session->record;
        // These three keys are answered from the record itself and never reach the adapter's
        // get_info. The match is exact, including case.
        for (const auto& [name, slot] : {std::pair{kNameKey, record.get_name},
                                         {kVersionKey, record.get_version},
                                         {kBuildKey, record.get_build}}) {
            if (std::string_view(key) == name) {
                require(slot != nullptr, kUnsupported);
                *outText = slot();
                return kOk;
            }
        }
        return callSlot(record.get_info, session, key, *outText);
    });
}

// Prefers build_output2, which takes the option and sets the size itself. The plain slot has no
// way to receive an option, so one that isn't empty is refused instead of being dropped. The text
// is handed over last, so outText stays untouched on failure.
ResultCode qelt_fingerprint_retrieve(FingerprintSession* session, BlockList blocks,
                                     const char* option, char** outText, std::uint64_t* outSize) {
    return catchingFailures(kFrameworkSource, [&] {
        require(outText != nullptr && outSize != nullptr, kInvalidArgument);
        requireSession(session);
        const AlgorithmInterface& record = *session->record;
        HostText text;
        if (record.build_output2 != nullptr) {
            requireOk(record.build_output2(session, blocks, option, text, *outSize));
        } else {
            require(qelt_string_is_empty(option), kUnsupported);
            requireOk(callSlot(record.build_output, session, blocks, text));
            *outSize = qelt_string_size(text.get());
        }
        *outText = text.release();
    });
}

// Matches the way HostText frees its text, which retrieve releases to the caller.
void qelt_fingerprint_free_output(char* text) {
    qelt_string_free(text);
}

// The data is moved out just when a receiver wants it; otherwise it stays in the caller's object,
// which frees it as usual.
ResultCode fingerprint_emit_block(FingerprintSession* session, HostBytes&& data,
                                  const BlockTiming& timing, HostBytes privateData) {
    const auto takeOver = [&] { return std::move(data); };
    return emit(session, !data.empty(), takeOver, timing, privateData);
}

// The copy is put off until a receiver is known to exist, so a session without one doesn't pay for
// it.
ResultCode fingerprint_emit_block(FingerprintSession* session, ByteSpan data,
                                  const BlockTiming& timing, HostBytes privateData) {
    const auto copy = [&] { return copyBytes(data); };
    return emit(session, !data.empty(), copy, timing, privateData);
}

}  // namespace zpsdk
