/*
 * Builds the table of functions through which the host's clients, and the module's own stream
 * functions, reach the fingerprint engine. A call passes first through a `Call` wrapper, which
 * counts it and, for most entries, checks that the module is up. Functions on a session then go
 * through `onSession`, which checks the handle and refuses nested writes before the engine runs.
 * Blocks travel the other way: the engine hands them to the trampoline, which passes them and
 * their ownership to the session's callback. Names, ids and enumerations are translated here
 * between the table's values and the engine's.
 */
#include "common/zpsdk_dsp/zpsdk_dsp_intf.h"

#include <algorithm>
#include <array>
#include <span>

#include "common/zpsdk_dsp/dsp_registry.h"
#include "common/zpsdk_dsp/zpsdk_dsp.h"
#include "common/zpsdk_dsp/zpsdk_dsp_calls.h"
#include "qelt/qelt_fingerprint/qelt_fingerprint.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_string.h"

// What a caller of the table holds as a session. The engine is given its address as user data and
// `release` points back at it, so it must stay where it was made until it is destroyed.
struct DspInterfaceHandle {
    // The start-up of the module that opened it: what the session holds is of that one.
    std::uint32_t startNumber = zpsdk::zpsdk_dsp_start_number();
    // Empty until the engine's create fills it, and destroyed with the handle.
    zpsdk::SessionPtr session;
    zpsdk_dsp_block_callback callback = nullptr;
    void* userData = nullptr;
    // Part of the handle itself, so that queueing a release needs no allocation.
    zpsdk::PendingRelease release = zpsdk::pendingReleaseOf(this);
};

namespace zpsdk {
namespace {

constexpr LogSource kSource{"zpsdk_dsp_intf", Package::dsp};

struct Key {
    const char* outside;
    const char* inside;
};

constexpr std::size_t kInfoKeyCount = 5;  // the rest are for data information only
// The order matters: a session answers for the first kInfoKeyCount rows, while a block's data
// information searches all eight. A new key for sessions goes before the ZPSDK_DSP_DATAINFO_CLASS
// row, with the count raised to match.
constexpr auto kKeys = std::to_array<Key>({
    {ZPSDK_DSP_INFO_NAME, kNameKey},
    {ZPSDK_DSP_INFO_VERSION, kVersionKey},
    {ZPSDK_DSP_INFO_BUILD, kBuildKey},
    {ZPSDK_DSP_INFO_MIN_BLOCKS, kMinBlocksKey},
    {ZPSDK_DSP_INFO_MAX_BLOCKS, kMaxBlocksKey},
    {ZPSDK_DSP_DATAINFO_CLASS, kClassificationKey},
    {ZPSDK_DSP_DATAINFO_CHANNEL_CHANGE, kChannelChangeKey},
    {ZPSDK_DSP_DATAINFO_CONTENT_CHANGE, kContentChangeKey},
});

// Gives the engine's name for a caller's key. An unknown key leaves by a thrown failure rather
// than a result, so this must run inside catchingFailures.
const char* translate(std::span<const Key> keys, const char* key, bool fold) {
    const auto found = std::ranges::find_if(
        keys, [&](const Key& each) { return qelt_string_equal(each.outside, key, fold); });
    require(found != keys.end(), ZPSDK_DSP_INVALID_ARGUMENT);
    return found->inside;
}

// A number beyond the last value of the enumeration is "unknown".
template <typename Enum>
Enum upTo(Enum last, std::uint32_t number) {
    // The number is compared at its full 32 bits before the cast, so a large one can't be cut down
    // to a valid value, whatever type underlies the enumeration.
    return number <= static_cast<std::uint32_t>(last) ? static_cast<Enum>(number) : Enum::unknown;
}

// `pointers` are the function's other arguments that must not be null. A session that a host
// kept open across the module's going down, for a call that began meanwhile, is of a start-up that
// has ended: the call is answered as on a module that is down.
template <typename... Pointers>
FingerprintSession* sessionOf(const DspInterfaceHandle* handle, const Pointers*... pointers) {
    // With no further pointers the fold over the empty pack is true, and the handle alone is
    // checked. This comes first because the next check reads through the handle.
    require(handle != nullptr && ((pointers != nullptr) && ...), ZPSDK_DSP_INVALID_ARGUMENT);
    // A session opened in start-up 1 keeps that number; after a shutdown and a new initialise the
    // module's number is 2, and the session is refused although the module is up.
    require(handle->startNumber == zpsdk_dsp_start_number(), ZPSDK_DSP_NOT_INITIALIZED);
    return handle->session.get();
}

using Use = HandleCall::Use;

// The frame of every function on a session. The call covers its lines as well as its work, so a
// write or an end of write from any of them is refused.
template <typename Work, typename... Pointers>
ResultCode onSession(Use use, DspInterfaceHandle* handle, Work work, const Pointers*... pointers) {
    // Stands outside catchingFailures so that it outlives the logging of a failure. It records
    // just the address, so it can come before the null check.
    const HandleCall call(handle);
    return catchingFailures(kSource, [&] {
        FingerprintSession* session = sessionOf(handle, pointers...);
        // If a block callback writes to the session whose write called it, the outer call is found
        // here and the inner one is refused; a retrieve from the same place, being a read, goes
        // on.
        require(!call.refused(use), kInvalidState);
        // The work may return a code, or nothing if it reports its failures by throwing, as the
        // end of write does.
        return work(session);
    });
}

void zpsdk_dsp_intf_callback_trampoline(void* userData, FingerprintSession* /*session*/,
                                        BlockPtr block) {
    auto* handle = static_cast<DspInterfaceHandle*>(userData);
    // The block still belongs to this function here, so it is freed on return.
    if (handle->callback == nullptr) {
        return;
    }
    // An exception must not unwind through the engine, which is in the middle of a call on the
    // session.
    try {
        handle->callback(handle->userData, handle, block.release());
    } catch (...) {  // NOLINT(bugprone-empty-catch): the block is the callback's all the same
    }
}

// The common part of both creates. The output is checked before anything is made, and is written
// last: where a step fails, the handle is destroyed on the way out and `*outHandle` keeps its old
// value.
template <typename Create>
ResultCode createHandle(zpsdk_dsp_block_callback callback, void* userData,
                        DspInterfaceHandle** outHandle, Create create) {
    return catchingFailures(kSource, [&] {
        require(outHandle != nullptr, ZPSDK_DSP_INVALID_ARGUMENT);
        auto handle = makeHost<DspInterfaceHandle>();
        handle->callback = callback;
        handle->userData = userData;
        // The callback and its data are already set, so a block that came as early as the creation
        // would find them.
        requireOk(create(BlockReceiver{zpsdk_dsp_intf_callback_trampoline, handle.get()},
                         OutPtr(handle->session)));
        *outHandle = handle.release();
    });
}

ResultCode zpsdk_dsp_intf_alg_count(std::uint32_t* outCount) {
    return report(kSource, outCount != nullptr ? qelt_fingerprint_alg_count(outCount)
                                               : ZPSDK_DSP_INVALID_ARGUMENT);
}

ResultCode zpsdk_dsp_intf_alg_info(std::uint32_t index, std::uint32_t* outId,
                                   std::uint32_t* outKind, const char** outName,
                                   const char** outVersion, const char** outCodeName) {
    // Id and kind go through locals because they are translated below; the texts go straight from
    // the engine to the caller.
    std::uint32_t internalId = 0;
    AlgorithmKind kind{};
    const ResultCode code =
        qelt_fingerprint_alg_info(index, &internalId, &kind, outName, outVersion, outCodeName);
    if (code == kOk) {
        // Kinds other than these two are told as 0. A classifier therefore shows both id 0 and
        // kind 0.
        const bool publicKind = kind == AlgorithmKind::query || kind == AlgorithmKind::fingerprint;
        setOptional(outId, kind == AlgorithmKind::classifier ? 0 : publicIdOf(internalId));
        setOptional(outKind, publicKind ? static_cast<std::uint32_t>(kind) : 0);
    }
    return report(kSource, code);
}

ResultCode zpsdk_dsp_intf_create_pcm_session(std::uint32_t id, std::uint32_t sampleRate,
                                             std::uint32_t format, std::uint32_t channels,
                                             std::uint32_t flags, zpsdk_dsp_block_callback callback,
                                             void* userData, DspInterfaceHandle** outHandle) {
    const AudioFormat audio{sampleRate, upTo(SampleFormat::muLaw, format), channels};
    return createHandle(callback, userData, outHandle, [&](auto receiver, auto&& outSession) {
        // The id is translated inside the frame of createHandle, so a failure thrown there becomes
        // a logged result.
        return qelt_fingerprint_create(pcmInternalId(id), audio, flags, receiver, outSession);
    });
}

ResultCode zpsdk_dsp_intf_create_frame_session(std::uint32_t id, std::uint32_t format,
                                               std::uint32_t frameKind, std::uint64_t value,
                                               zpsdk_dsp_block_callback callback, void* userData,
                                               DspInterfaceHandle** outHandle) {
    const FrameFormat frames{upTo(SampleFormat::muLaw, format), upTo(FrameKind::second, frameKind),
                             value};
    return createHandle(callback, userData, outHandle, [&](auto receiver, auto&& outSession) {
        return qelt_fingerprint_create_frames(frameInternalId(id), frames, receiver, outSession);
    });
}

ResultCode zpsdk_dsp_intf_write_pcm(DspInterfaceHandle* handle, const void* data,
                                    std::uint64_t size, std::uint64_t timestampUs,
                                    std::uint8_t* outComplete) {
    // `outComplete` is passed a second time so that sessionOf refuses a null one before the engine
    // runs.
    return onSession(
        Use::writes, handle,
        [&](FingerprintSession* session) {
            return qelt_fingerprint_write(session, data, size, timestampUs, outComplete);
        },
        outComplete);
}

ResultCode zpsdk_dsp_intf_write_frames(DspInterfaceHandle* handle, const void* data,
                                       std::uint32_t rows, std::uint32_t columns,
                                       std::uint64_t timestampUs, std::uint8_t* outComplete) {
    return onSession(
        Use::writes, handle,
        [&](FingerprintSession* session) {
            return qelt_fingerprint_write_frames(session, {data, rows, columns}, timestampUs,
                                                 outComplete);
        },
        outComplete);
}

ResultCode zpsdk_dsp_intf_write(DspInterfaceHandle* handle, const void* data, std::uint64_t size,
                                std::uint8_t* outComplete) {
    return onSession(
        Use::writes, handle,
        [&](FingerprintSession* session) {
            return qelt_fingerprint_write_data(session, data, size, outComplete);
        },
        outComplete);
}

ResultCode zpsdk_dsp_intf_end_of_write(DspInterfaceHandle* handle, std::uint32_t* outEndFlags) {
    return onSession(Use::writes, handle, [&](FingerprintSession* session) {
        std::uint32_t endFlags = 0;
        // A failure leaves here, before the caller's flags are touched.
        requireOk(qelt_fingerprint_end_of_write(session, &endFlags));
        // Other flags of the engine stay inside: kEndedShort together with a flag not named here
        // reaches the caller as kEndedShort alone.
        setOptional(outEndFlags, endFlags & (kEndedShort | kEndedSilent));
    });
}

ResultCode zpsdk_dsp_intf_info_by_key(DspInterfaceHandle* handle, const char* key,
                                      const char** outText) {
    return onSession(
        Use::reads, handle,
        [&](FingerprintSession* session) {
            // The keys for data information lie beyond the first five rows, so a session asked for
            // one answers ZPSDK_DSP_INVALID_ARGUMENT.
            return qelt_fingerprint_get_info(
                session, translate(std::span(kKeys).first(kInfoKeyCount), key, true), outText);
        },
        key, outText);
}

// The session goes when the call that may be using it returns, as a stream does.
ResultCode zpsdk_dsp_intf_release_session(DspInterfaceHandle* handle) {
    if (handle != nullptr) {
        // Needs a counting call on this thread, which empties the queue as it returns. A stream
        // being destroyed comes here while that queue is being emptied; the outer loop of
        // releasePending then takes the session in a further pass.
        ModuleCall::releaseAfterwards(handle->release);
    }
    return kOk;
}

ResultCode zpsdk_dsp_intf_block_fields(FingerprintBlock* block, const void** outData,
                                       std::uint64_t* outSize, std::uint64_t* outDurationUs,
                                       std::uint64_t* outTimestampUs, std::uint8_t* outFirst,
                                       std::uint32_t* outSequence) {
    return report(kSource, qelt_fingerprint_block_fields(block, outData, outSize, outDurationUs,
                                                         outTimestampUs, outFirst, outSequence));
}

ResultCode zpsdk_dsp_intf_data_info_by_key(FingerprintBlock* block, const char* key,
                                           const char** outText) {
    return catchingFailures(kSource, [&] {
        // Compares with `fold` false, where the session's keys use true, and searches the whole
        // table.
        return qelt_fingerprint_block_data_info(block, translate(kKeys, key, false), outText);
    });
}

ResultCode zpsdk_dsp_intf_block_info_by_key(FingerprintBlock* block, const char* key,
                                            const char** outText) {
    // The key reaches the engine as given, without going through kKeys.
    return report(kSource, qelt_fingerprint_block_info(block, key, outText));
}

ResultCode zpsdk_dsp_intf_free_block(FingerprintBlock* block) {
    return report(kSource, qelt_fingerprint_block_release(block));
}

ResultCode zpsdk_dsp_intf_retrieve(DspInterfaceHandle* handle, FingerprintBlock* const* blocks,
                                   std::uint64_t count, char** outText) {
    return onSession(Use::reads, handle, [&](FingerprintSession* session) {
        // A null array is accepted for an empty list: null with a count of 0 passes, null with a
        // count of 3 doesn't.
        require(blocks != nullptr || count == 0, kInvalidArgument);
        // The engine also gives a size, which this function's caller isn't told.
        std::uint64_t size = 0;
        return qelt_fingerprint_retrieve(session, {blocks, count}, nullptr, outText, &size);
    });
}

ResultCode zpsdk_dsp_intf_free_output(char* text) {
    qelt_fingerprint_free_output(text);
    return kOk;
}

// Every function of the table is a call of the module. The table is offered from the middle of
// the first initialise on, and until the module is up, or once it is down, it answers that it is
// not initialised, from inside another call as well: that call may have begun after a shutdown
// decided. What the module frees for itself goes on whatever its state, so that a stream or
// session released as the module goes down takes its blocks and texts with it.
template <auto Function>
struct Call;

// Takes the argument types from the function itself, so that the wrappers have its exact signature
// and fit its slot in the table.
template <typename... Arguments, ResultCode (*Function)(Arguments...)>
struct Call<Function> {
    // The call is counted before the module's state is read. In the other order a shutdown could
    // see no call and take the module down between the two steps.
    static ResultCode whileUp(Arguments... arguments) {
        const ModuleCall call;
        return answer(true, arguments...);
    }

    // A call from outside counts for its thread and is refused while the module is down. When the
    // host releases a stream during takeDown, the delete callback's call already counts, so the
    // stream's blocks and text are freed here although the count of initialisations is 0.
    static ResultCode freeing(Arguments... arguments) {
        const ModuleCall call;
        return answer(call.counts(), arguments...);
    }

    // Doesn't look at the module's state, so a session can still be released once the module is
    // down.
    static ResultCode releasing(Arguments... arguments) {
        const ModuleCall call(ModuleCall::Entry::atOnce);
        return Function(arguments...);
    }

private:
    static ResultCode answer(bool onlyWhileUp, Arguments... arguments) {
        if (onlyWhileUp && zpsdk_dsp_is_initialized() == 0) {
            return report(kSource, ZPSDK_DSP_NOT_INITIALIZED);
        }
        return Function(arguments...);
    }
};

}  // namespace

// Initialised at compile time, so it is ready before any dynamic initialisation. The entries must
// keep the order in which the structure declares them.
constinit const zpsdk_dsp_interface kDspInterface{
    .reserved = 0,
    .alg_count = Call<zpsdk_dsp_intf_alg_count>::whileUp,
    .alg_info = Call<zpsdk_dsp_intf_alg_info>::whileUp,
    .create_pcm_session = Call<zpsdk_dsp_intf_create_pcm_session>::whileUp,
    .create_frame_session = Call<zpsdk_dsp_intf_create_frame_session>::whileUp,
    .write_pcm = Call<zpsdk_dsp_intf_write_pcm>::whileUp,
    .write_frames = Call<zpsdk_dsp_intf_write_frames>::whileUp,
    .write = Call<zpsdk_dsp_intf_write>::whileUp,
    .end_of_write = Call<zpsdk_dsp_intf_end_of_write>::whileUp,
    .info_by_key = Call<zpsdk_dsp_intf_info_by_key>::whileUp,
    .release_session = Call<zpsdk_dsp_intf_release_session>::releasing,
    .block_fields = Call<zpsdk_dsp_intf_block_fields>::whileUp,
    .data_info_by_key = Call<zpsdk_dsp_intf_data_info_by_key>::whileUp,
    .block_info_by_key = Call<zpsdk_dsp_intf_block_info_by_key>::whileUp,
    .free_block = Call<zpsdk_dsp_intf_free_block>::freeing,
    .retrieve = Call<zpsdk_dsp_intf_retrieve>::whileUp,
    .free_output = Call<zpsdk_dsp_intf_free_output>::freeing,
};
// With 8-byte pointers: 16 functions take 128 bytes and `reserved` takes up the first 8. A changed
// layout stops the build here.
static_assert(sizeof kDspInterface == 136);

ResultCode zpsdk_dsp_register_interface(const ManagerHandle& manager, void* module,
                                        void** outRegistration) {
    // The host is given the table's address, not its ownership. What comes back in
    // `outRegistration` is what leaveHost later passes to unregister_interface.
    return manager.register_interface(module, ZPSDK_DSP_INTERFACE, nullptr, &kDspInterface,
                                      sizeof kDspInterface, nullptr, outRegistration);
}

}  // namespace zpsdk
