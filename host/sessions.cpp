// The DSP module's interface table as the host hands it out. Each session opened through it is
// registered as a handle of the module, so that the module is in use while one is open, as it is
// while a stream is.
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "services.h"

namespace {

constexpr uint32_t kSessionMagic = 0x53455353;  // "SESS"

// The module's own table, and the module, as they were last offered.
struct Offer {
    zpsdk_dsp_interface table;
    void* module;
    bool open;  // false once the module has been told that nothing uses it
};

// Shared by each session being opened, from before the module's create until the host has
// registered it; held alone while the module is told whether it is in use. So the answer counts
// every session that the module has made, and none is opened after the answer no.
std::shared_mutex offerMutex;
Offer offer;

zpsdk_result closeSession(void* session) {
    const std::shared_lock lock(offerMutex);
    return offer.table.release_session(static_cast<DspInterfaceHandle*>(session));
}

// A session that the host can't keep account of is closed again.
template <typename Create>
zpsdk_result openSession(DspInterfaceHandle** outSession, Create create) {
    const std::shared_lock lock(offerMutex);
    if (!offer.open) {
        return ZPSDK_HOST_NOT_INITIALIZED;
    }
    if (const zpsdk_result created = create(offer.table); created != ZPSDK_SUCCESS) {
        return created;
    }
    const zpsdk_result kept = host::kHandleManager.register_handle(offer.module, *outSession,
                                                                   kSessionMagic, closeSession);
    if (kept != ZPSDK_SUCCESS) {
        offer.table.release_session(std::exchange(*outSession, nullptr));
    }
    return kept;
}

zpsdk_result createPcmSession(uint32_t id, uint32_t sampleRate, uint32_t format, uint32_t channels,
                              uint32_t flags, zpsdk_dsp_block_callback callback, void* userData,
                              DspInterfaceHandle** outSession) {
    return openSession(outSession, [&](const zpsdk_dsp_interface& table) {
        return table.create_pcm_session(id, sampleRate, format, channels, flags, callback, userData,
                                        outSession);
    });
}

zpsdk_result createFrameSession(uint32_t id, uint32_t format, uint32_t frameKind, uint64_t value,
                                zpsdk_dsp_block_callback callback, void* userData,
                                DspInterfaceHandle** outSession) {
    return openSession(outSession, [&](const zpsdk_dsp_interface& table) {
        return table.create_frame_session(id, format, frameKind, value, callback, userData,
                                          outSession);
    });
}

// One that was never opened, or is closed already, is refused.
zpsdk_result releaseSession(DspInterfaceHandle* session) {
    if (session == nullptr) {
        return ZPSDK_SUCCESS;
    }
    const zpsdk_result known = host::kHandleManager.validate(session, kSessionMagic);
    return known == ZPSDK_SUCCESS ? zpsdk_manager_handle_release(session) : known;
}

}  // namespace

zpsdk_dsp_interface host::countingSessions(const zpsdk_dsp_interface& table, void* module) {
    {
        const std::lock_guard lock(offerMutex);
        offer = {table, module, true};
    }
    zpsdk_dsp_interface counting = table;
    counting.create_pcm_session = createPcmSession;
    counting.create_frame_session = createFrameSession;
    counting.release_session = releaseSession;
    return counting;
}

bool host::stillInUse(const void* module) {
    const std::lock_guard lock(offerMutex);
    const bool used = anyHandleOf(module) != nullptr;
    if (!used && module == offer.module) {
        offer.open = false;
    }
    return used;
}
