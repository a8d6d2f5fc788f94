/* The DSP module: streamed PCM in, a fingerprint or a set of features out, as text.
 *
 *     zpsdk_dsp_initialize
 *         zpsdk_dsp_feature_audio_begin
 *         zpsdk_dsp_feature_audio_write ...
 *         zpsdk_dsp_feature_end_of_write
 *         zpsdk_dsp_feature_retrieve_data
 *         zpsdk_dsp_feature_release
 *     zpsdk_dsp_shutdown
 *
 * Threads: use one stream from one thread at a time. Different streams are independent, and any
 * thread may initialise or shut down. The last shutdown waits for no stream function: while one is
 * under way on another thread it is refused at once, as for a user, so a stream that another
 * thread opens meanwhile is either refused or keeps the module up. No code of the application runs
 * while another thread waits for the module to start or stop: the lines that a start or stop logs
 * meanwhile are written once it is done, the memory that a start-up needs is allocated before it,
 * and what a stop releases is freed after it. So a callback or an allocator may take a lock that
 * another thread holds around its own initialise or shutdown, and the lines of a call that the
 * allocator makes then are written during that call. Only the C++ runtime's heap (global operator
 * new and delete, malloc) is used meanwhile, by the host's table of interfaces as the module
 * registers or unregisters its own: a replacement of it must not wait for a thread that is in an
 * initialise or a shutdown. The module starts no thread, reads no file and lets no exception out.
 *
 * Callbacks: the host's log callback runs on the thread of the call that logs, and may call any
 * function of the module or of the host. Such a call is part of the one that logged, and writes no
 * log lines of its own; from a line of an initialise or a shutdown, which use nothing of the module
 * while they log, it counts as a call of its own. From inside a stream function, a shutdown that
 * finds other initialisations outstanding counts down as anywhere; the last one, or a forced
 * shutdown of the host, is refused with ZPSDK_DSP_IN_USE, since the call in progress is a user of
 * the module, which stays up and keeps its streams; that call completes. A stream released from the
 * callback is freed when the call in progress returns. A write or an end of write of the stream
 * whose call is in progress on the thread is refused with ZPSDK_DSP_INVALID_STATE and changes
 * nothing, since the engine is in the middle of that call's audio; a retrieve and a release of it
 * are answered as at any time. What a callback throws is dropped: the log callback's with its
 * line, the block callback's with nothing else, and the host's allocator's as an allocation that
 * failed. A callback must return: one that ends its thread, or jumps out, leaves the module in a
 * state that nothing mends.
 *
 * Released streams: with the host of zpsdk/host.h a released stream handle is refused with
 * ZPSDK_DSP_UNKNOWN_HANDLE until 256 more handles of any kind have been released, even where a new
 * stream has its address. After that it may pass for a new one, so drop a handle as it is released.
 *
 * Codes (zpsdk/result.h): every stream function returns ZPSDK_DSP_NOT_INITIALIZED while the module
 * is down, ZPSDK_DSP_INVALID_ARGUMENT for a null pointer that is not optional, and may return
 * ZPSDK_DSP_OUT_OF_MEMORY, after which the stream is only good for releasing. A handle that the
 * host doesn't know gives 0x90a10000 plus the host's number: with the host of zpsdk/host.h,
 * ZPSDK_DSP_UNKNOWN_HANDLE or ZPSDK_DSP_WRONG_HANDLE. */
#ifndef ZPSDK_DSP_H
#define ZPSDK_DSP_H

#include <stdint.h>

#include "zpsdk/manager.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DspFeatureHandle DspFeatureHandle;

/* End flags. */
#define ZPSDK_DSP_END_SHORT 0x1u  /* the result was made from less audio than is wanted */
#define ZPSDK_DSP_END_SILENT 0x2u /* there was too little sound for a result */

/* Starts the module, or counts one more user of it. The first caller's record is kept until the
 * last shutdown.
 *
 * ZPSDK_DSP_INVALID_ARGUMENT  `manager` is null
 * ZPSDK_DSP_UNKNOWN_HANDLE    its magic is wrong
 * ZPSDK_DSP_WRONG_HANDLE      its version is not ZPSDK_VERSION
 * ZPSDK_DSP_START_FAILED      nothing is left started; the host's error information has the cause
 */
ZPSDK_DSP_API zpsdk_result zpsdk_dsp_initialize(const ManagerHandle* manager);

/* Undoes one successful zpsdk_dsp_initialize. While the host reports users, the last one changes
 * nothing and returns 0x90a10000 plus the host's answer: with the host of zpsdk/host.h,
 * ZPSDK_DSP_IN_USE, which has the value of ZPSDK_DSP_INVALID_ARGUMENT. */
ZPSDK_DSP_API zpsdk_result zpsdk_dsp_shutdown(void);

/* Static texts, available at any time. */
ZPSDK_DSP_API const char* zpsdk_dsp_get_version(void);
ZPSDK_DSP_API const char* zpsdk_dsp_get_build_date(void);

/* Opens a stream, which the caller must release.
 *
 * user             a user handle of the host
 * algorithm        a name from the table below, in any case
 * sample_rate      in Hz
 * bits_per_sample  8 (unsigned), 16 (signed, little-endian) or 32 (float, full scale 1)
 * channels         1, or 2 interleaved
 *
 * name                              bits        rates
 * "QUOR-Q-3s-VLQ", "QUOR-Q-3s-LQ",  8, 16       8000, 11025, 16000, 22050, 24000, 32000, 44100,
 * "QUOR-Q-3s-MQ", "QUOR-Q-3s-HQ",               48000
 * "QUOR-Q-3s-VHQ", "QUOR-Q-6s-MQ",
 * "QUOR-Q-1.5s-LQ", "QUOR-R",
 * "MicroQUOR-Q", "NanoQUOR-Q"
 * "Tessimo-Q", "Tessimo-R"          8, 16, 32   any from 87 to 500,000, and most up to 11 million
 * "TVR5"                            16          11025, 16000, 22050, 24000, 32000, 44100, 48000,
 *                                               96000
 * "FEXModule"                       8, 16, 32   any whose ratio to 44100, in lowest terms, has no
 *                                               term above 1000: all of the above
 * "Chroma"                          8, 16, 32   8000, 11025, 22050, 44100, and likewise any other
 *                                               with a simple ratio to 5512 (48000 has none)
 *
 * ZPSDK_DSP_UNSUPPORTED       an unknown name, another sample size, or more than two channels
 * ZPSDK_DSP_INVALID_ARGUMENT  an empty name, or "Kelbrand", which takes no PCM
 * either of those two         the algorithm refuses this rate, sample size or channel count
 * ZPSDK_DSP_NO_ALGORITHM      "Patch", "Patch-Classifier" and "Patch-LowContrast" have no engine
 * ZPSDK_DSP_ENGINE_FAILED     nor has "Lumo12Tones" */
ZPSDK_DSP_API zpsdk_result zpsdk_dsp_feature_audio_begin(const void* user, const char* algorithm,
                                                         uint32_t sample_rate,
                                                         uint32_t bits_per_sample,
                                                         uint32_t channels,
                                                         DspFeatureHandle** out_stream);

/* Analyses `size` more bytes (at least 1). They may lie at any address and end in the middle of a
 * sample, and are not needed after the call. Float samples that are not finite count as 0.
 *
 * `out_complete` (optional) receives 1 when the algorithm needs no more audio, else 0. */
ZPSDK_DSP_API zpsdk_result zpsdk_dsp_feature_audio_write(DspFeatureHandle* stream, const void* data,
                                                         uint64_t size, uint8_t* out_complete);

/* Ends the audio. Most algorithms make their result here. An incomplete last frame is dropped. */
ZPSDK_DSP_API zpsdk_result zpsdk_dsp_feature_end_of_write(DspFeatureHandle* stream);

/* Gives the result (docs/formats.md) and the ZPSDK_DSP_END_ flags; both outputs are optional. The
 * text belongs to the stream and is valid until its release. It is made once: later calls return
 * the same text, even if more audio was written in between. The end flags are written whatever the
 * outcome: 0 where the call fails.
 *
 * ZPSDK_SUCCESS, null text  there is no result, and the end flags say why
 * ZPSDK_DSP_NO_RESULT       there is no result and no end flag: too little audio, so far or in all
 * ZPSDK_DSP_TOO_FEW_BLOCKS  "QUOR-Q-1.5s-LQ" has one block and needs a pair */
ZPSDK_DSP_API zpsdk_result zpsdk_dsp_feature_retrieve_data(DspFeatureHandle* stream,
                                                           uint32_t* out_end_flags,
                                                           const char** out_text);

/* Frees the stream and its text. Null is accepted. */
ZPSDK_DSP_API zpsdk_result zpsdk_dsp_feature_release(DspFeatureHandle* stream);

#ifdef __cplusplus
}
#endif

#endif
