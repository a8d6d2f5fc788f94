// The exported stream functions. A stream is a session of the interface table, together with the
// blocks it has emitted.
#include <utility>

#include "common/zpsdk_dsp/dsp_registry.h"
#include "common/zpsdk_dsp/dsp_result.h"
#include "common/zpsdk_dsp/zpsdk_dsp.h"
#include "common/zpsdk_dsp/zpsdk_dsp_calls.h"
#include "common/zpsdk_dsp/zpsdk_dsp_intf.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_string.h"
#include "qelt/qelt_vector.h"

using namespace zpsdk;

struct DspFeatureHandle {
    static constexpr std::uint32_t kMagic = 0xdf77df77;

    DspFeatureHandle() = default;
    DspFeatureHandle(const DspFeatureHandle&) = delete;
    DspFeatureHandle& operator=(const DspFeatureHandle&) = delete;

    ~DspFeatureHandle() {
        kDspInterface.release_session(session);
        kDspInterface.free_output(text);
    }

    std::uint32_t magic = kMagic;
    DspInterfaceHandle* session = nullptr;
    PtrVectorPtr blocks;
    std::uint32_t endFlags = 0;
    char* text = nullptr;  // made by the first successful retrieve

    // Why a block of the current call could not be kept. The block callback has no result.
    ResultCode lostBlock = kOk;

    PendingRelease release = pendingReleaseOf(this);
};

namespace {

constexpr LogSource kSource{"zpsdk_dsp_api", Package::dsp};
constexpr std::uint32_t kMaxChannels = 2;

void zpsdk_dsp_block_output_callback(void* userData, DspInterfaceHandle* /*session*/,
                                     FingerprintBlock* block) {
    auto& stream = *static_cast<DspFeatureHandle*>(userData);
    if (const ResultCode code = qelt_vector_add(stream.blocks.get(), block); code != kOk) {
        kDspInterface.free_block(block);
        stream.lostBlock = code;
    }
}

void zpsdk_dsp_block_free_callback(void* block) {
    kDspInterface.free_block(static_cast<FingerprintBlock*>(block));
}

// The stream goes when the call that may be using it returns: the host releases it from inside a
// call when a log callback releases it, or shuts the host down.
ResultCode dsp_feature_handle_delete(DspFeatureHandle* stream) {
    if (stream != nullptr) {
        ModuleCall::releaseAfterwards(stream->release);
    }
    return kOk;
}

ResultCode zpsdk_dsp_handle_delete_callback(void* stream) {
    const ModuleCall call(ModuleCall::Entry::atOnce);
    return dsp_feature_handle_delete(static_cast<DspFeatureHandle*>(stream));
}

// The frame of every stream function, whose lines are all part of the call. What `admit` refuses
// is only returned; the outcome of `work` also goes to the host's error information. An error is
// logged where it arose.
template <typename Admit, typename Work>
ResultCode exported(const char* name, Admit admit, Work work, Site site = Site::here()) {
    const ModuleCall call;
    traceCall(name);
    return catchingFailures(
        kSource,
        [&] {
            require(zpsdk_dsp_is_initialized() != 0, ZPSDK_DSP_NOT_INITIALIZED);
            admit();
            Site arose = site;
            const ResultCode raw = outcomeOf(Package::dsp, work, &arose);
            const ResultCode result = zpsdk_dsp_map_result(raw);
            hostLinks().errors->set(result, raw, name, nullptr);
            require(result == kOk, result, arose);
        },
        site);
}

void requireHostsConsent(ResultCode answer, Site site = Site::here()) {
    require(answer == kOk, dspError(answer), site);
}

using Use = HandleCall::Use;

// `withoutStream` is the result for a null handle. A write or an end of write from inside another
// call on the stream, on its thread, is refused.
template <typename Work>
ResultCode withStream(const char* name, DspFeatureHandle* stream, Use use, Work work,
                      ResultCode withoutStream = ZPSDK_DSP_INVALID_ARGUMENT,
                      Site site = Site::here()) {
    const HandleCall call(stream);
    const auto admit = [&] {
        require(stream != nullptr, withoutStream, site);
        requireHostsConsent(hostLinks().handles->validate(stream, DspFeatureHandle::kMagic), site);
        require(!call.refused(use), ZPSDK_DSP_INVALID_STATE, site);
    };
    return exported(name, admit, work, site);
}

// For the result of a call that may have emitted blocks.
void requireAllBlocksKept(DspFeatureHandle& stream, ResultCode code, Site site = Site::here()) {
    const ResultCode lostBlock = std::exchange(stream.lostBlock, kOk);
    requireOk(code != kOk ? code : lostBlock, site);
}

std::uint32_t sampleFormatOf(std::uint32_t bitsPerSample) {
    switch (bitsPerSample) {
        case 8: return ZPSDK_DSP_FORMAT_UNSIGNED_8;
        case 16: return ZPSDK_DSP_FORMAT_SIGNED_16;
        case 32: return ZPSDK_DSP_FORMAT_FLOAT_32;
        default: throw Failure{ZPSDK_DSP_UNSUPPORTED};
    }
}

HostVector<FingerprintBlock*> blocksOf(const DspFeatureHandle& stream) {
    std::uint32_t count = 0;
    requireOk(qelt_vector_count(stream.blocks.get(), &count));
    HostVector<FingerprintBlock*> blocks(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        void* block = nullptr;
        requireOk(qelt_vector_get_index(stream.blocks.get(), i, &block));
        blocks[i] = static_cast<FingerprintBlock*>(block);
    }
    return blocks;
}

// Leaves the text null when there are no blocks and the end flags say why. A retrieve that a log
// line of this one makes may have made the text meanwhile, and it stays the stream's one text.
void makeText(DspFeatureHandle& stream) {
    const HostVector<FingerprintBlock*> blocks = blocksOf(stream);
    if (blocks.empty()) {
        require(stream.endFlags != 0, ZPSDK_DSP_NO_RESULT);
        return;
    }
    char* text = nullptr;
    requireOk(kDspInterface.retrieve(stream.session, blocks.data(), blocks.size(), &text));
    if (stream.text == nullptr) {
        stream.text = text;
    } else {
        kDspInterface.free_output(text);
    }
}

}  // namespace

zpsdk_result zpsdk_dsp_feature_audio_begin(const void* user, const char* algorithm,
                                           uint32_t sample_rate, uint32_t bits_per_sample,
                                           uint32_t channels, DspFeatureHandle** out_stream) {
    std::uint32_t format = 0;
    std::uint32_t publicId = 0;
    const auto admit = [&] {
        require(out_stream != nullptr && !qelt_string_is_empty(algorithm) && user != nullptr,
                ZPSDK_DSP_INVALID_ARGUMENT);
        requireHostsConsent(hostLinks().handles->check_user(user));
        format = sampleFormatOf(bits_per_sample);
        require(channels <= kMaxChannels && dsp_registry_lookup(algorithm, &publicId) == kOk,
                ZPSDK_DSP_UNSUPPORTED);
    };
    return exported(__func__, admit, [&] {
        auto stream = makeHost<DspFeatureHandle>();
        requireOk(
            qelt_vector_create(OutPtr(stream->blocks), 0, nullptr, zpsdk_dsp_block_free_callback));
        requireOk(kDspInterface.create_pcm_session(publicId, sample_rate, format, channels, 0,
                                                   zpsdk_dsp_block_output_callback, stream.get(),
                                                   &stream->session));
        requireOk(hostLinks().handles->register_handle(hostLinks().module, stream.get(),
                                                       DspFeatureHandle::kMagic,
                                                       zpsdk_dsp_handle_delete_callback));
        *out_stream = stream.release();
    });
}

zpsdk_result zpsdk_dsp_feature_audio_write(DspFeatureHandle* stream, const void* data,
                                           uint64_t size, uint8_t* out_complete) {
    return withStream(__func__, stream, Use::writes, [&] {
        std::uint8_t complete = 0;
        requireAllBlocksKept(*stream,
                             kDspInterface.write_pcm(stream->session, data, size, 0, &complete));
        setOptional(out_complete, complete);
    });
}

zpsdk_result zpsdk_dsp_feature_end_of_write(DspFeatureHandle* stream) {
    return withStream(__func__, stream, Use::writes, [&] {
        std::uint32_t endFlags = 0;
        requireAllBlocksKept(*stream, kDspInterface.end_of_write(stream->session, &endFlags));
        stream->endFlags |= endFlags;
    });
}

zpsdk_result zpsdk_dsp_feature_retrieve_data(DspFeatureHandle* stream, uint32_t* out_end_flags,
                                             const char** out_text) {
    setOptional(out_end_flags, 0U);
    return withStream(__func__, stream, Use::reads, [&] {
        if (stream->text == nullptr) {
            makeText(*stream);
        }
        setOptional(out_end_flags, stream->endFlags);
        setOptional(out_text, stream->text);
    });
}

zpsdk_result zpsdk_dsp_feature_release(DspFeatureHandle* stream) {
    return withStream(
        __func__, stream, Use::reads, [&] { return hostLinks().handles->release(stream); }, kOk);
}
