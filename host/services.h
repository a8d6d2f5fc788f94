// What the parts of the host know of each other.
#pragma once

#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace host {

extern const ErrorInfoInterface kErrorInfo;
extern const HandleManagerInterface kHandleManager;

// One of the handles that a module has registered, or null when it has none.
void* anyHandleOf(const void* module);

// The table to hand out in place of `table`, the DSP module's own. It registers each session that
// it opens as a handle of `module`, and releasing the handle closes the session.
zpsdk_dsp_interface countingSessions(const zpsdk_dsp_interface& table, void* module);

// Whether `module` has a handle open, counting a session that is being opened. A module asks only
// on its way down, so the answer no also closes its table to new sessions until it offers the
// table again.
bool stillInUse(const void* module);

}  // namespace host
