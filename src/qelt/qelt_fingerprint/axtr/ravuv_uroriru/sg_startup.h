// Starts the platform's signal primitives on behalf of the ravuv uroriru and its modules.
#pragma once

namespace vovezove {

// Only the first call in the process does anything. Any thread may call it.
void ensureSignalLibraryStarted();

}  // namespace vovezove
