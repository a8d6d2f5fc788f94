// Two algorithms that analyse nothing and emit placeholder blocks at a fixed pace.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

// "fake": lets a caller try sessions, blocks and the query document, with PCM or with frames.
extern const AlgorithmInterface kTestAlgorithm;

// "Kelbrand": frames only.
extern const AlgorithmInterface kKelbrandAlgorithm;

}  // namespace zpsdk
