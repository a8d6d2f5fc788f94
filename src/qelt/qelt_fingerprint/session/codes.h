// The result codes of the fingerprint framework and its adapters.
#pragma once

#include "qelt/qelt_log.h"

namespace zpsdk {

// Names the framework as a log source and gives the ZPSDK_FP result codes the short names that the
// session code throws and returns.
constexpr LogSource kFrameworkSource{"qelt_fingerprint", Package::fingerprint};

constexpr ResultCode kInvalidArgument = ZPSDK_FP_INVALID_ARGUMENT;
constexpr ResultCode kOutOfMemory = ZPSDK_FP_OUT_OF_MEMORY;
// Among its uses: a record lacks a slot the call needs, or a whole-stream document gets several
// blocks.
constexpr ResultCode kUnsupported = ZPSDK_FP_UNSUPPORTED;
constexpr ResultCode kInvalidState = ZPSDK_FP_INVALID_STATE;
constexpr ResultCode kEngineFailed = ZPSDK_FP_ENGINE_FAILED;
constexpr ResultCode kNoAlgorithm = ZPSDK_FP_NO_ALGORITHM;
constexpr ResultCode kWrongMagic = ZPSDK_FP_WRONG_HANDLE;

// Soft results.
constexpr ResultCode kTooFewBlocks = ZPSDK_FP_TOO_FEW_BLOCKS;
constexpr ResultCode kPastTheEnd = ZPSDK_FP_PAST_THE_END;
constexpr ResultCode kDiscontinuity = ZPSDK_FP_DISCONTINUITY;

}  // namespace zpsdk
