/*
 * Passes each call on to the derived adapter's own step if the state allows it. reset() alone is
 * accepted in any state, and it is the only way back from finished.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_container_adapter.h"

namespace axtr {

EAXtrResult CContainerAdapter::prepare(const char* featureName, std::uint32_t major,
                                       std::uint32_t minor, const vovezove::MetaData* metaData,
                                       const vovezove::FeatureSpec* spec) {
    // Relies on the order of the enumerators: storing and finished compare greater than prepared,
    // so no feature can be added once a store has been let through.
    if (state_ > State::prepared) {
        return EAXtrResult::wrongState;
    }
    const EAXtrResult result = doPrepare(featureName, major, minor, metaData, spec);
    if (!failed(result)) {
        state_ = State::prepared;
    }
    return result;
}

EAXtrResult CContainerAdapter::store(const char* featureName, std::uint32_t major,
                                     std::uint32_t minor, const void* data,
                                     std::uint32_t bytesPerFrame, std::uint32_t frameCount) {
    if (!isOpen()) {
        return EAXtrResult::wrongState;
    }
    // Set before the outcome is known, so even a failed store rules out further prepare() calls.
    state_ = State::storing;
    return doStore(featureName, major, minor, data, bytesPerFrame, frameCount);
}

EAXtrResult CContainerAdapter::finalize() {
    if (!isOpen()) {
        return EAXtrResult::wrongState;
    }
    const EAXtrResult result = doFinalize();
    // A failure leaves the adapter open for more frames or another finalize().
    if (!failed(result)) {
        state_ = State::finished;
    }
    return result;
}

void CContainerAdapter::reset() {
    state_ = State::idle;
    doReset();
}

}  // namespace axtr
