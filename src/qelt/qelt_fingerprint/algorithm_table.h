// Every algorithm of the module.
#pragma once

#include <span>

#include "qelt/qelt_fingerprint/session/algorithm_interface.h"

namespace zpsdk {

// Callers enumerate them in this order.
std::span<const AlgorithmInterface* const> algorithmTable();

}  // namespace zpsdk
