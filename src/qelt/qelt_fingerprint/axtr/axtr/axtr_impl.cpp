/*
 * Keeps the sessions, which own the adapters, modules and quantizers, and lends raw pointers to
 * modules and quantizers to the ravuv uroriru. Attaching a feature links such a pair, writing
 * pushes converted blocks of audio through the linked pairs, and ending flushes them before the
 * adapters are finalized. An engaged input_ marks a running stream, so dropping it is how a stream
 * is ended or abandoned. Bodies that run inside catchingAll() have their exceptions turned into
 * results.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_impl.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_factory.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_ravuv_uroriru.h"

namespace axtr {
namespace {

using enum EAXtrResult;

// A module's frames reach its quantizer in batches of this many.
constexpr std::size_t kBatchFrames = 4096;

// The body of an operation. Lack of memory gives `withoutMemory`, and any other exception
// `exception`.
template <typename Work>
EAXtrResult catchingAll(const Work& work, EAXtrResult withoutMemory = exception) noexcept {
    // Declared outside the try block, so the mode holds for the whole of the work and is given
    // back on each way out.
    const platform::FloatModeGuard floatMode;
    try {
        return work();
    } catch (const std::bad_alloc&) {
        // Only beginAudio() passes a result of its own for this case. Elsewhere a lack of memory
        // is reported as `exception`.
        return withoutMemory;
    } catch (...) {
        return exception;
    }
}

// Any exception gives null, not just a lack of memory. The constructor of CAXtrImpl relies on
// this: it throws when it has no ravuv uroriru, and create() then returns null.
template <typename Object>
std::unique_ptr<Object> makeOrNull() noexcept {
    try {
        return std::make_unique<Object>();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

std::unique_ptr<vovezove::CRavuvUroriruInterface> createRavuvUroriru() {
    return makeOrNull<vovezove::CRavuvUroriru>();
}

CAXtrInterface* CAXtrImpl::create() {
    return makeOrNull<CAXtrImpl>().release();
}

void CAXtrImpl::release(CAXtrInterface*& extractor) {
    // The caller's pointer is already null when the extractor is destroyed at the end of this
    // scope.
    const std::unique_ptr<CAXtrInterface> owner(std::exchange(extractor, nullptr));
}

CAXtrImpl::CAXtrImpl() : ravuvUroriru_(createRavuvUroriru()) {
    if (!ravuvUroriru_) {
        throw std::runtime_error("Failed to create internal feature extractor 'RavuvUroriru'");
    }
}

EAXtrResult CAXtrImpl::createContainer(int containerId, std::uint64_t& handle) {
    return catchingAll([&] {
        EAXtrResult status = success;
        auto adapter = CAxtrFactory::getInstance().createContainerAdapter(containerId, status);
        if (!failed(status)) {
            // The counter moves only after the session is in the map. If the insertion throws,
            // lastHandle_ and the caller's handle are unchanged, and the next attempt uses the
            // same number.
            sessions_[lastHandle_ + 1].adapter = std::move(adapter);
            handle = ++lastHandle_;
        }
        return status;
    });
}

EAXtrResult CAXtrImpl::attachFeature(int featureId, std::uint64_t handle) {
    CContainerSession* session = findSession(handle);
    if (session == nullptr) {
        return unknownHandle;
    }
    if (session->features.contains(featureId)) {
        return alreadyPresent;
    }
    return catchingAll([&] {
        const CAxtrFactory& factory = CAxtrFactory::getInstance();
        EAXtrResult status = success;
        CContainerSession::Feature feature{.module = factory.createModule(featureId, status)};
        if (failed(status)) {
            return status;
        }
        // The quantizer keeps the raw adapter pointer. The session declares its adapter before its
        // features, so the quantizers are destroyed first.
        feature.quantizer = factory.createQuantizer(featureId, session->adapter.get(), status);
        if (failed(status)) {
            return status;
        }
        // The feature moves into the map before it is linked, so the session already owns the
        // objects whose addresses are handed out. A refused link takes the entry out again, and
        // the same id can be attached later.
        status = link(session->features[featureId] = std::move(feature));
        if (failed(status)) {
            session->features.erase(featureId);
        }
        return status;
    });
}

EAXtrResult CAXtrImpl::detachFeature(int featureId, std::uint64_t handle) {
    CContainerSession* session = findSession(handle);
    if (session == nullptr) {
        return unknownHandle;
    }
    // The extracted node keeps the module and quantizer alive until the return, so they are
    // unlinked before they are destroyed.
    const auto entry = session->features.extract(featureId);
    return entry ? unlink(entry.mapped()) : notPresent;
}

EAXtrResult CAXtrImpl::destroyContainer(std::uint64_t handle) {
    const auto entry = sessions_.extract(handle);
    if (!entry) {
        return unknownHandle;
    }
    EAXtrResult result = success;
    // A failed unlink doesn't stop the loop, since the whole session is destroyed on return and no
    // listener may be left pointing into it.
    for (const auto& [featureId, feature] : entry.mapped().features) {
        result = combineResults(result, unlink(feature));
    }
    return result;
}

EAXtrResult CAXtrImpl::beginAudio(std::uint32_t sampleRate, std::uint32_t channelLayout,
                                  std::uint32_t sampleFormat) {
    // This fails when there is no graph yet, and then there is nothing to forget.
    resetAudio();
    if (sampleSizeOfFormat(sampleFormat) == 0) {
        return invalidArgument;
    }
    const std::size_t channels = channelCountOfLayout(channelLayout);
    if (channels == 0) {
        return unsupportedInput;
    }
    const auto begin = [&] {
        const EAXtrResult result = outcomeOf(
            ravuvUroriru_->initialize(toChannelConfig(channelLayout), sampleRate, &errors_));
        if (!failed(result)) {
            // Set only after a successful start. After a failed one writeAudio() and endAudio()
            // give wrongState.
            input_.emplace(sampleFormat, channels);
        }
        return result;
    };
    return catchingAll(begin, outOfMemory);
}

EAXtrResult CAXtrImpl::writeAudio(const void* data, std::int32_t byteCount, double /*timestamp*/) {
    if (!input_) {
        return wrongState;
    }
    if (byteCount < 0) {
        return invalidArgument;
    }
    if (data == nullptr) {
        return nullData;
    }
    // Part of a sample at the end is ignored, but part of a frame is refused.
    const std::size_t samples = static_cast<std::size_t>(byteCount) / input_->sampleSize();
    // With 16-bit stereo, 9 bytes make 4 samples and so 2 frames, and the odd byte is dropped. 10
    // bytes make 5 samples, which is refused. The refusals up to here leave input_ alone, so the
    // stream can go on.
    if (samples % input_->channels() != 0) {
        return invalidArgument;
    }
    const EAXtrResult result = catchingAll([&] {
        return processFrames(static_cast<const std::byte*>(data), samples / input_->channels());
    });
    if (failed(result)) {
        input_.reset();
    }
    return result;
}

EAXtrResult CAXtrImpl::endAudio() {
    if (!input_) {
        return wrongState;
    }
    // The stream is over from here on, even if the flush or an adapter fails.
    input_.reset();
    return catchingAll([&] {
        EAXtrResult result = fromRavuvUroriruResult(ravuvUroriru_->flush());
        // After a failed flush no adapter is finalized. In the loop below, by contrast, one
        // failing adapter doesn't keep the others from their turn.
        if (failed(result)) {
            return result;
        }
        for (auto& [handle, session] : sessions_) {
            result = combineResults(result, session.adapter->finalize());
        }
        return result;
    });
}

std::uint64_t CAXtrImpl::getContainerSize(std::uint64_t handle) const {
    // An unknown handle gives 0, the same as a container without bytes.
    return sessions_.contains(handle) ? sessions_.at(handle).adapter->getDataSize() : 0;
}

const void* CAXtrImpl::getContainerData(std::uint64_t handle) const {
    return sessions_.contains(handle) ? sessions_.at(handle).adapter->getData() : nullptr;
}

EAXtrResult CAXtrImpl::resetAudio() {
    input_.reset();
    return catchingAll([&] {
        const EAXtrResult result = fromRavuvUroriruResult(ravuvUroriru_->reset());
        // Adapters and quantizers are reset even if the ravuv uroriru reports a failure, which is
        // still returned. Without the reset a quantizer would throw when its module is announced
        // for the next stream.
        for (auto& [handle, session] : sessions_) {
            session.adapter->reset();
            for (auto& [featureId, feature] : session.features) {
                feature.quantizer->reset();
            }
        }
        return result;
    });
}

// The pointer holds until that session is removed; adding other sessions doesn't move it.
CContainerSession* CAXtrImpl::findSession(std::uint64_t handle) {
    const auto entry = sessions_.find(handle);
    return entry != sessions_.end() ? &entry->second : nullptr;
}

EAXtrResult CAXtrImpl::link(const CContainerSession::Feature& feature) {
    return fromRavuvUroriruResult(ravuvUroriru_->addFeatureListener(
        feature.module.get(), feature.quantizer.get(), kBatchFrames));
}

// The module's address alone identifies the listener, so the module must still exist here.
EAXtrResult CAXtrImpl::unlink(const CContainerSession::Feature& feature) {
    return fromRavuvUroriruResult(ravuvUroriru_->removeFeatureListener(feature.module.get()));
}

EAXtrResult CAXtrImpl::processFrames(const std::byte* pcm, std::size_t frames) {
    const std::size_t frameSize = input_->sampleSize() * input_->channels();
    EAXtrResult result = success;
    // 5000 frames go through as 2048, 2048 and 904. Each block must be consumed before the next
    // convert(), which overwrites it. The first failure ends the loop, and no frames at all count
    // as success.
    for (std::size_t done = 0; done < frames && !failed(result); done += PcmInput::blockFrames) {
        const std::size_t count = std::min(PcmInput::blockFrames, frames - done);
        const vovezove::ChannelBlock block = input_->convert(pcm + done * frameSize, count);
        result = outcomeOf(ravuvUroriru_->processInput(block, count, &errors_));
    }
    return result;
}

// The ravuv uroriru counts leaving a module out as success. The extractor does not.
EAXtrResult CAXtrImpl::outcomeOf(vovezove::ESGStatus status) const {
    // If several modules were left out, only the first error is reported.
    if (status == vovezove::ESGStatus::success && errors_.size() != 0) {
        return fromModuleErrorCode(errors_.getCode(0));
    }
    return fromRavuvUroriruResult(status);
}

}  // namespace axtr
