// Very small queries: a few bits of some sub-fingerprints of a stream, in one compressed block.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

// "NanoQUOR-Q": 8 bits for every 46.4 ms.
extern const AlgorithmInterface kNanoQuorAlgorithm;

// "MicroQUOR-Q": 16 bits for every 23.2 ms.
extern const AlgorithmInterface kMicroQuorAlgorithm;

}  // namespace zpsdk
