// The "QUOR-Q" algorithms: a coded block of sub-fingerprints and weak bits every few seconds. They
// differ in the length of a block and in the number of weak bits.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

extern const AlgorithmInterface kQuorShortLqAlgorithm;  // "QUOR-Q-1.5s-LQ"
extern const AlgorithmInterface kQuorVlqAlgorithm;      // "QUOR-Q-3s-VLQ"
extern const AlgorithmInterface kQuorLqAlgorithm;       // "QUOR-Q-3s-LQ"
extern const AlgorithmInterface kQuorMqAlgorithm;       // "QUOR-Q-3s-MQ"
extern const AlgorithmInterface kQuorHqAlgorithm;       // "QUOR-Q-3s-HQ"
extern const AlgorithmInterface kQuorVhqAlgorithm;      // "QUOR-Q-3s-VHQ"
extern const AlgorithmInterface kQuorLongMqAlgorithm;   // "QUOR-Q-6s-MQ"

}  // namespace zpsdk
