// The algorithms that run the feature extractor. Each makes one container of a whole stream.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

// "FEXModule" 1.1: envelope, flatness and tempo in a FEX container.
extern const AlgorithmInterface kFexAlgorithm;

// "Chroma": a chromagram in a CHR container.
extern const AlgorithmInterface kChromaAlgorithm;

// "FEXModule" 2.0, which has no public id: all of those, MFCCs and, for stereo, the coherence of
// the channels, in an AUID signature.
extern const AlgorithmInterface kFexSignatureAlgorithm;

}  // namespace zpsdk
