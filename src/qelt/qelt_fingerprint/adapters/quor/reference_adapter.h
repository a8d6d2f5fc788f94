// Every sub-fingerprint of a stream, for the side that queries are matched against.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

// "QUOR-R": one coded block at the end, unless the stream never held audio.
extern const AlgorithmInterface kQuorReferenceAlgorithm;

// A block of plain sub-fingerprints after almost every write.
extern const AlgorithmInterface kQuorGeneratorAlgorithm;

// "QUOR-Raw": only a name, which can't be opened.
extern const AlgorithmInterface kQuorRawAlgorithm;

}  // namespace zpsdk
