/* The table of functions that the DSP module registers with its host, for other modules of the SDK.
 * Beyond zpsdk/dsp.h it offers timestamps, G.711 input, frame sessions, the audio classifier, and
 * each block as soon as it is made.
 *
 *     const void* table;
 *     manager->acquire_interface(ZPSDK_DSP_INTERFACE, NULL, NULL, &table);
 *
 * The table, its sessions and their blocks may be used while the module is initialised. Use one
 * session or block from one thread at a time. Unlike streams the module doesn't register them with
 * the host, so one that was released must never be passed again (the host of zpsdk/host.h counts
 * them as users of the module, and refuses one that was released).
 *
 * With the host of zpsdk/host.h, a session that another thread releases while a call on it is under
 * way, by release_session or a forced shutdown, is closed as that call returns: the release answers
 * at once, the call completes with its own result, and its block callback may run until then. A
 * call on it that begins after the release is refused with ZPSDK_HOST_UNKNOWN_HANDLE. What a block
 * callback throws is dropped, and the block is the receiver's all the same.
 *
 * Codes (zpsdk/result.h) are passed on as they arise. A null pointer that is not optional gives
 * ZPSDK_DSP_INVALID_ARGUMENT or ZPSDK_FP_INVALID_ARGUMENT, and an operation that the algorithm
 * doesn't have ZPSDK_FP_UNSUPPORTED. Any code whose number is 2 means out of memory. */
#ifndef ZPSDK_DSP_INTERFACE_H
#define ZPSDK_DSP_INTERFACE_H

#include <stdint.h>

#include "zpsdk/result.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZPSDK_DSP_INTERFACE "_zpsdk_dsp_interface"

typedef struct DspInterfaceHandle DspInterfaceHandle;
typedef struct FingerprintBlock FingerprintBlock;

/* Public ids. zpsdk/dsp.h lists the audio that the named algorithms accept. */
enum {
    ZPSDK_DSP_ID_TESSIMO_Q = 1,
    ZPSDK_DSP_ID_TESSIMO_R = 2,
    ZPSDK_DSP_ID_QUOR_Q_1_5S_LQ = 3,
    ZPSDK_DSP_ID_QUOR_Q_3S_VLQ = 4,
    ZPSDK_DSP_ID_QUOR_Q_3S_LQ = 5,
    ZPSDK_DSP_ID_QUOR_Q_3S_MQ = 6,
    ZPSDK_DSP_ID_QUOR_Q_3S_HQ = 7,
    ZPSDK_DSP_ID_QUOR_Q_3S_VHQ = 8,
    ZPSDK_DSP_ID_QUOR_Q_6S_MQ = 9,
    ZPSDK_DSP_ID_QUOR_R = 10,
    ZPSDK_DSP_ID_KELBRAND = 11, /* frame sessions only: 256 zero bytes per 30 writes */
    ZPSDK_DSP_ID_LUMO_12_TONES = 12,
    ZPSDK_DSP_ID_FEX_MODULE = 13,
    ZPSDK_DSP_ID_TVR5 = 14,
    ZPSDK_DSP_ID_CHROMA = 15,
    ZPSDK_DSP_ID_MICRO_QUOR_Q = 16,
    ZPSDK_DSP_ID_NANO_QUOR_Q = 17,
    ZPSDK_DSP_ID_PATCH = 18,
    ZPSDK_DSP_ID_PATCH_CLASSIFIER = 19,
    ZPSDK_DSP_ID_PATCH_LOW_CONTRAST = 20,

    /* The classifier, named for the transitions it looks for. See ZPSDK_DSP_DATAINFO_CLASS. */
    ZPSDK_DSP_ID_ACR_CHANNEL = 21,
    ZPSDK_DSP_ID_ACR_CHANNEL_2 = 22, /* the same as 21 */
    ZPSDK_DSP_ID_ACR_CONTENT = 23,
    ZPSDK_DSP_ID_ACR_CHANNEL_AND_CONTENT = 24,

    /* Analyses nothing: 256 zero bytes per 100,000 bytes of PCM, or per 30 frame writes. */
    ZPSDK_DSP_ID_TEST = 99
};

enum {
    ZPSDK_DSP_FORMAT_UNSIGNED_8 = 1,
    ZPSDK_DSP_FORMAT_SIGNED_16 = 2, /* little-endian */
    ZPSDK_DSP_FORMAT_FLOAT_32 = 3,  /* full scale 1 */
    ZPSDK_DSP_FORMAT_A_LAW = 4,     /* G.711, for the QUOR family only */
    ZPSDK_DSP_FORMAT_MU_LAW = 5
};

enum {
    ZPSDK_DSP_KIND_OTHER = 0,
    ZPSDK_DSP_KIND_QUERY = 1,      /* a query fingerprint */
    ZPSDK_DSP_KIND_FINGERPRINT = 2 /* a reference fingerprint, or features */
};

/* Keys of info_by_key, in any case. The last two are how many blocks a query wants, in decimal. */
#define ZPSDK_DSP_INFO_NAME "zpsdk_dsp_info_alg_name"
#define ZPSDK_DSP_INFO_VERSION "zpsdk_dsp_info_alg_version"
#define ZPSDK_DSP_INFO_BUILD "zpsdk_dsp_info_alg_build"
#define ZPSDK_DSP_INFO_MIN_BLOCKS "zpsdk_dsp_info_minblockreq"
#define ZPSDK_DSP_INFO_MAX_BLOCKS "zpsdk_dsp_info_maxblockreq"

/* Keys of data_info_by_key, in exactly this case, for the classifier's blocks.
 *
 * The classifier takes one or two channels of unsigned 8-bit, signed 16-bit or float samples. Its
 * hop is 256 samples per channel at 8000, 11025 and 16000 Hz, and 1024 at 22050, 32000, 44100 and
 * 48000 Hz. Another format gives ZPSDK_FP_UNSUPPORTED, and another rate or channel count
 * ZPSDK_FP_ENGINE_FAILED (but 0 gives ZPSDK_FP_INVALID_ARGUMENT with id 24). Lack of memory while
 * its transition detectors are set up gives ZPSDK_FP_ENGINE_FAILED too.
 *
 * Every hop emits a block, and the block carries the record (docs/formats/acr.md) as it stood
 * before that hop, so the first one is all zeros. Times are in the record, not in the block's
 * fields, and a timestamp that jumps restarts nothing. The class, of the last 3 s, is one of
 *
 *     "0_fp_classification_none"              nothing has been analysed yet
 *     "1_fp_classification_silence"
 *     "2_fp_classification_silence_true"
 *     "3_fp_classification_silence_relative"
 *     "4_fp_classification_audible"
 *     "5_fp_classification_audible_pitched"
 *     "6_fp_classification_audible_non_pitched"
 *     "7_fp_classification_audible_pitched_speech"
 *     "8_fp_classification_audible_pitched_music"
 *
 * of which 1, 3, 4 and 5 are never given. Noise that is steady from the very start counts as
 * background, that is as silence. The two transition keys answer "1.000000" in the one block that
 * reports a transition, else "0.000000". */
#define ZPSDK_DSP_DATAINFO_CLASS "zpsdk_dsp_datainfo_class"
#define ZPSDK_DSP_DATAINFO_CHANNEL_CHANGE "zpsdk_dsp_datainfo_transition_channel_change_val"
#define ZPSDK_DSP_DATAINFO_CONTENT_CHANGE "zpsdk_dsp_datainfo_transition_content_2_content_val"

/* Called from inside a write or the end of write. The block now belongs to the receiver, who frees
 * it with free_block, before or after the session. A write or an end of write of `session` from
 * here, or from a log line of any call of the session, is refused with ZPSDK_FP_INVALID_STATE and
 * changes nothing; a release of it from here frees it once the write returns. */
typedef void (*zpsdk_dsp_block_callback)(void* user_data, DspInterfaceHandle* session,
                                         FingerprintBlock* block);

typedef struct zpsdk_dsp_interface {
    uint64_t reserved; /* 0 */

    /* The number of indices that alg_info answers. */
    zpsdk_result (*alg_count)(uint32_t* out_count);

    /* Describes one algorithm with static texts; every output is optional. One that can't be opened
     * from outside has the id 0. The classifier is not listed. ZPSDK_FP_PAST_THE_END after the
     * last. */
    zpsdk_result (*alg_info)(uint32_t index, uint32_t* out_id, uint32_t* out_kind,
                             const char** out_name, const char** out_version,
                             const char** out_code_name);

    /* Opens a session for interleaved PCM. No algorithm reads `flags`. Without a callback the
     * blocks are dropped. An unknown id gives ZPSDK_FP_INVALID_ARGUMENT; audio that the algorithm
     * refuses gives that or ZPSDK_FP_UNSUPPORTED. */
    zpsdk_result (*create_pcm_session)(uint32_t id, uint32_t sample_rate, uint32_t format,
                                       uint32_t channels, uint32_t flags,
                                       zpsdk_dsp_block_callback callback, void* user_data,
                                       DspInterfaceHandle** out_session);

    /* Opens a session for frames computed elsewhere, which ZPSDK_DSP_ID_KELBRAND and _TEST take.
     * `format` and `frame_kind` are 1 or 2; `value` is not read. */
    zpsdk_result (*create_frame_session)(uint32_t id, uint32_t format, uint32_t frame_kind,
                                         uint64_t value, zpsdk_dsp_block_callback callback,
                                         void* user_data, DspInterfaceHandle** out_session);

    /* As zpsdk_dsp_feature_audio_write, but `out_complete` is required. A timestamp of 0 continues
     * the stream. One that is more than 100 ms from the stream's position restarts the analysis
     * there: the data is taken, and the result is ZPSDK_FP_DISCONTINUITY. */
    zpsdk_result (*write_pcm)(DspInterfaceHandle* session, const void* data, uint64_t size,
                              uint64_t timestamp_us, uint8_t* out_complete);

    /* Writes 100 ms of frames, whose two dimensions must not be 0. Timestamps as in write_pcm. */
    zpsdk_result (*write_frames)(DspInterfaceHandle* session, const void* data, uint32_t rows,
                                 uint32_t columns, uint64_t timestamp_us, uint8_t* out_complete);

    /* Writes bytes that are neither PCM nor frames. No algorithm takes them. */
    zpsdk_result (*write)(DspInterfaceHandle* session, const void* data, uint64_t size,
                          uint8_t* out_complete);

    /* Ends the audio and gives the ZPSDK_DSP_END_ flags (optional). The classifier has no end. */
    zpsdk_result (*end_of_write)(DspInterfaceHandle* session, uint32_t* out_end_flags);

    /* Answers a ZPSDK_DSP_INFO_ key with a static text, or with null when there is no value. */
    zpsdk_result (*info_by_key)(DspInterfaceHandle* session, const char* key,
                                const char** out_text);

    /* Null is accepted. Blocks and retrieved texts stay valid. */
    zpsdk_result (*release_session)(DspInterfaceHandle* session);

    /* Every output is optional. The data belongs to the block. `out_first` is 1 for a query block
     * that starts a run of audio, and sequence numbers count a session's blocks from 1. */
    zpsdk_result (*block_fields)(FingerprintBlock* block, const void** out_data, uint64_t* out_size,
                                 uint64_t* out_duration_us, uint64_t* out_timestamp_us,
                                 uint8_t* out_first, uint32_t* out_sequence);

    /* Answers a ZPSDK_DSP_DATAINFO_ or _INFO_ key with a text that belongs to the block, or with
     * null when there is no value. */
    zpsdk_result (*data_info_by_key)(FingerprintBlock* block, const char* key,
                                     const char** out_text);

    /* No algorithm has an answer: `*out_text` becomes null or stays as it is. */
    zpsdk_result (*block_info_by_key)(FingerprintBlock* block, const char* key,
                                      const char** out_text);

    zpsdk_result (*free_block)(FingerprintBlock* block);

    /* Makes the result text (docs/formats.md) from blocks of this session, which stay the caller's.
     * Free the text with free_output. */
    zpsdk_result (*retrieve)(DspInterfaceHandle* session, FingerprintBlock* const* blocks,
                             uint64_t count, char** out_text);

    /* Null is accepted. */
    zpsdk_result (*free_output)(char* text);
} zpsdk_dsp_interface;

#ifdef __cplusplus
}
#endif

#endif
