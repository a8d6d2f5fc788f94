/* Result codes. docs/result-codes.md says what to do about each. */
#ifndef ZPSDK_RESULT_H
#define ZPSDK_RESULT_H

#include <stdint.h>

/* Zero is success. Otherwise bits 24-31 are the severity (0x90 an error, 0x10 a soft result that
 * may be treated as information), bits 16-23 the package that raised it, and bits 0-15 a number
 * that means the same in every package. */
typedef uint32_t zpsdk_result;

#define ZPSDK_SUCCESS 0u
#define ZPSDK_IS_ERROR(result) ((result) >= 0x80000000u)
#define ZPSDK_RESULT_NUMBER(result) (0xffffu & (result))

/* What the exported functions of zpsdk/dsp.h return. */
#define ZPSDK_DSP_INVALID_ARGUMENT 0x90a10001u /* also the value of ZPSDK_DSP_IN_USE */
/* A shutdown refused while the module is in use: the host's ZPSDK_HOST_IN_USE in this package. It
 * has the value of ZPSDK_DSP_INVALID_ARGUMENT, as the SDK numbers it; only the function that gave
 * it tells them apart. */
#define ZPSDK_DSP_IN_USE 0x90a10001u
#define ZPSDK_DSP_OUT_OF_MEMORY 0x90a10002u
#define ZPSDK_DSP_NOT_INITIALIZED 0x90a10007u
#define ZPSDK_DSP_START_FAILED 0x90a1000au
#define ZPSDK_DSP_UNSUPPORTED 0x90a1000bu
#define ZPSDK_DSP_INVALID_STATE 0x90a1000cu
#define ZPSDK_DSP_ENGINE_FAILED 0x90a1003du
#define ZPSDK_DSP_NO_ALGORITHM 0x90a100c0u /* a known name whose engine is not in this module */
#define ZPSDK_DSP_NO_RESULT 0x10a101a4u    /* soft: the audio has given no block */
#define ZPSDK_DSP_TOO_FEW_BLOCKS 0x90a101a4u
#define ZPSDK_DSP_UNKNOWN_HANDLE 0x90a10320u
#define ZPSDK_DSP_WRONG_HANDLE 0x90a10321u

/* What the functions of zpsdk/dsp_interface.h return, besides ZPSDK_DSP_INVALID_ARGUMENT,
 * ZPSDK_DSP_OUT_OF_MEMORY and out-of-memory codes of other packages. */
#define ZPSDK_FP_INVALID_ARGUMENT 0x90180001u
#define ZPSDK_FP_OUT_OF_MEMORY 0x90180002u
#define ZPSDK_FP_UNSUPPORTED 0x9018000bu
#define ZPSDK_FP_INVALID_STATE 0x9018000cu
#define ZPSDK_FP_ENGINE_FAILED 0x9018003du
#define ZPSDK_FP_NO_ALGORITHM 0x901800c0u
#define ZPSDK_FP_TOO_FEW_BLOCKS 0x101801a4u /* soft */
#define ZPSDK_FP_WRONG_HANDLE 0x90180321u
#define ZPSDK_FP_PAST_THE_END 0x10180361u  /* soft: no algorithm has this index */
#define ZPSDK_FP_DISCONTINUITY 0x10180440u /* soft: the timestamp jumped; the data was taken */

#endif
