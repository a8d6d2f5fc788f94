// "TVR5": the records of a whole stream as one block.
#pragma once

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

extern const AlgorithmInterface kTvr5Algorithm;

}  // namespace zpsdk
