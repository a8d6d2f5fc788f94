// "Tessimo-Q" and "Tessimo-R": one fingerprint, as plain text or in a "FINGERPRINT" document.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

extern const AlgorithmInterface kTessimoQueryAlgorithm;
extern const AlgorithmInterface kTessimoReferenceAlgorithm;

}  // namespace zpsdk
