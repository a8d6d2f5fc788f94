#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_startup.h"

#include "platform/ipp.h"

namespace vovezove {

// Whatever the status, the primitives work on the baseline path.
void ensureSignalLibraryStarted() {
    [[maybe_unused]] static const platform::IppStatus status = platform::ippStaticInit();
}

}  // namespace vovezove
