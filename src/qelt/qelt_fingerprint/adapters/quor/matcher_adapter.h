// For other modules: every fourth sub-fingerprint of a stream in one plain block, and no document.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

// "QUOR-Match-Std": a silent frame is noise.
extern const AlgorithmInterface kQuorMatchStdAlgorithm;

// "QUOR-Match-Magic": a silent frame is 0x55555555.
extern const AlgorithmInterface kQuorMatchMagicAlgorithm;

}  // namespace zpsdk
