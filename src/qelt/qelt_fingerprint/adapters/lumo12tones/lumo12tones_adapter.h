// "Lumo12Tones". Until it is linked with a KDRL engine it has no name and can't be opened.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

extern const AlgorithmInterface kLumo12TonesAlgorithm;

}  // namespace zpsdk
