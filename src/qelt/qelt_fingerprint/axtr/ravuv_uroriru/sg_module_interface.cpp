/*
 * Puts one flag in front of the hooks that a module implements, so that these need not test for
 * themselves whether initialisation succeeded.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_module_interface.h"

namespace vovezove {

ESGStatus CModuleInterface::initialize(const StreamSpec& stream) {
    // A module that throws halfway is not initialised either.
    initialized_ = false;
    const ESGStatus status = doInitialize(stream);
    // The flag follows the latest attempt: a failed second call also shuts out a module that
    // worked before.
    initialized_ = status == ESGStatus::success;
    return status;
}

ESGStatus CModuleInterface::processInput(ChannelBlock channels) {
    return initialized_ ? doProcessInput(channels) : ESGStatus::moduleNotInitialized;
}

ESGStatus CModuleInterface::getOutput(void* destination) {
    return initialized_ ? doGetOutput(destination) : ESGStatus::moduleNotInitialized;
}

ESGStatus CModuleInterface::flush() {
    return initialized_ ? doFlush() : ESGStatus::moduleNotInitialized;
}

ESGStatus CModuleInterface::reset() {
    return initialized_ ? doReset() : ESGStatus::moduleNotInitialized;
}

}  // namespace vovezove
