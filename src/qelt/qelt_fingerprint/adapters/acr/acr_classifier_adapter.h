// The audio classifier, in four records that differ in the transitions they look for. A block holds
// an acr::AcrResult, which is read through the block's data information.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

extern const AlgorithmInterface kAcrChannelAlgorithm;
extern const AlgorithmInterface kAcrChannel2Algorithm;  // the same under another id
extern const AlgorithmInterface kAcrContentAlgorithm;
extern const AlgorithmInterface kAcrChannelAndContentAlgorithm;

}  // namespace zpsdk
