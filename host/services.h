// What the parts of the host know of each other.
#pragma once

#include "zpsdk/host.h"

namespace host {

extern const ErrorInfoInterface kErrorInfo;
extern const HandleManagerInterface kHandleManager;

// One of the handles that a module has registered, or null when it has none.
void* anyHandleOf(const void* module);

}  // namespace host
