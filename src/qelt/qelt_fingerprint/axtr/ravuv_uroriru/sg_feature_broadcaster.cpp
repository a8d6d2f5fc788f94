/*
 * Drives one module and gathers its output in a byte buffer, so that the listener gets many frames
 * per call. Initialisation sizes the buffer from the module's specs and announces the module.
 * After that each input block goes to the module, and any output is copied, released and, once the
 * buffer is full, delivered. A flush sends the remainder.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_feature_broadcaster.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_exceptions.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

namespace vovezove {

CFeatureBroadcaster::CFeatureBroadcaster(CModuleInterface* module, std::size_t bufferHint,
                                         bool ownsModule)
    : module_(module), ownedModule_(ownsModule ? module : nullptr), bufferHint_(bufferHint) {
    if (module == nullptr) {
        throw SG_InvalidArgument("Null module pointer");
    }
}

ESGStatus CFeatureBroadcaster::doInitialize(const StreamSpec& stream) {
    // Freeing first means that an initialisation that fails leaves no buffer, and doProcessInput
    // then answers noOutputBuffer.
    freeBuffer();
    try {
        if (const ESGStatus status = module_->initialize(stream); status != ESGStatus::success) {
            return status;
        }
        if (const ESGStatus status = allocateBuffer(); status != ESGStatus::success) {
            return status;
        }
        announce();
        return ESGStatus::success;
    } catch (...) {
        // An exception from the listener's moduleReady lands here too, after the buffer was
        // allocated, so it has to be freed again.
        freeBuffer();
        return ESGStatus::allocationFailure;
    }
}

ESGStatus CFeatureBroadcaster::doProcessInput(ChannelBlock channels) {
    if (!buffer_) {
        return ESGStatus::noOutputBuffer;
    }
    const ESGStatus processed = module_->processInput(channels);
    // A module may need several blocks before it has output; until then its own status is the
    // answer.
    if (processed != ESGStatus::success || module_->getOutputSize() == 0) {
        return processed;
    }
    if (const ESGStatus copied = copyOutput(); copied != ESGStatus::success) {
        return copied;
    }
    const ESGStatus released = module_->releaseOutput();
    // A refused delivery takes precedence over a failed release, whose status is returned only
    // when no refusal happened.
    if (filledBytes_ == capacityBytes_ && !deliver()) {
        return ESGStatus::deliveryRefused;
    }
    return released;
}

// What has been gathered is delivered even when the module's own flush fails.
ESGStatus CFeatureBroadcaster::doFlush() {
    ESGStatus status = module_->flush();
    if (module_->getOutputSize() != 0) {
        if (const ESGStatus copied = copyOutput(); copied != ESGStatus::success) {
            return copied;
        }
        if (const ESGStatus released = module_->releaseOutput(); released != ESGStatus::success) {
            status = released;
        }
    }
    if (filledBytes_ != 0 && !deliver()) {
        return ESGStatus::deliveryRefused;
    }
    return status;
}

ESGStatus CFeatureBroadcaster::doReset() {
    // Frames gathered but not yet delivered are dropped, while the buffer itself is kept for
    // further input.
    filledBytes_ = 0;
    return module_->reset();
}

ESGStatus CFeatureBroadcaster::allocateBuffer() {
    const std::size_t bytesPerFrame = checkedFeatureSpec(module_).bytesPerFrame;
    // With 16 bytes per frame, a largest output of 1 frame and a hint of 128, the buffer holds 128
    // frames, or 2048 bytes.
    const std::size_t frames = std::max(checkedOutputSpec(module_).maxFramesPerOutput, bufferHint_);
    if (bytesPerFrame == 0 || frames == 0) {
        return ESGStatus::emptyOutputBuffer;
    }
    // Dividing tests the product without computing it, as it could overflow. bytesPerFrame is
    // known to be nonzero here.
    if (frames > std::numeric_limits<std::size_t>::max() / bytesPerFrame) {
        return ESGStatus::allocationFailure;
    }
    // Left uninitialised, so that a short stream never touches most of its pages.
    buffer_ = std::make_unique_for_overwrite<std::byte[]>(bytesPerFrame * frames);
    capacityBytes_ = bytesPerFrame * frames;
    return ESGStatus::success;
}

void CFeatureBroadcaster::freeBuffer() {
    buffer_.reset();
    capacityBytes_ = 0;
    filledBytes_ = 0;
}

void CFeatureBroadcaster::announce() {
    if (listener_ != nullptr) {
        listener_->moduleReady(getName(), getMajorVersion(), getMinorVersion(),
                               &checkedMetaData(module_), &checkedFeatureSpec(module_));
    }
}

ESGStatus CFeatureBroadcaster::copyOutput() {
    const std::size_t bytes = module_->getOutputSize();
    // Such an output would not fit even after a delivery.
    if (bytes > capacityBytes_) {
        return ESGStatus::outputTooLarge;
    }
    // With 2048 bytes of capacity and 2000 filled, an output of 64 finds 48 free. The 2000 bytes
    // are delivered and the output is then written at the start.
    if (bytes > capacityBytes_ - filledBytes_ && !deliver()) {
        return ESGStatus::deliveryRefused;
    }
    const ESGStatus status = module_->getOutput(buffer_.get() + filledBytes_);
    // After a failure the count stays, so the next copy overwrites whatever was written.
    if (status == ESGStatus::success) {
        filledBytes_ += bytes;
    }
    return status;
}

// The buffer is empty afterwards, whether the listener accepts, refuses or throws.
bool CFeatureBroadcaster::deliver() {
    const std::size_t bytes = std::exchange(filledBytes_, 0);
    return listener_ == nullptr ||
           listener_->featureData(getName(), getMajorVersion(), getMinorVersion(),
                                  &checkedMetaData(module_), &checkedFeatureSpec(module_),
                                  buffer_.get(), bytes);
}

}  // namespace vovezove
