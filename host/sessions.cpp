// The DSP module's interface table as the host hands it out. Each session opened through it is
// registered as a handle of the module, so that the module is in use while one is open, as it is
// while a stream is.
#include <mutex>
#include <utility>

#include "services.h"

namespace {

constexpr uint32_t kSessionMagic = 0x53455353;  // "SESS"

// The module's own table, and the module, as they were last offered.
struct Offer {
    zpsdk_dsp_interface table;
    void* module;
};

std::mutex offerMutex;
Offer offer;

Offer offered() {
    const std::lock_guard lock(offerMutex);
    return offer;
}

zpsdk_result closeSession(void* session) {
    return offered().table.release_session(static_cast<DspInterfaceHandle*>(session));
}

// A session that the host can't keep account of is closed again.
zpsdk_result keep(zpsdk_result created, DspInterfaceHandle** outSession) {
    if (created != ZPSDK_SUCCESS) {
        return created;
    }
    const Offer current = offered();
    const zpsdk_result kept = host::kHandleManager.register_handle(current.module, *outSession,
                                                                   kSessionMagic, closeSession);
    if (kept != ZPSDK_SUCCESS) {
        current.table.release_session(std::exchange(*outSession, nullptr));
    }
    return kept;
}

zpsdk_result createPcmSession(uint32_t id, uint32_t sampleRate, uint32_t format, uint32_t channels,
                              uint32_t flags, zpsdk_dsp_block_callback callback, void* userData,
                              DspInterfaceHandle** outSession) {
    return keep(offered().table.create_pcm_session(id, sampleRate, format, channels, flags,
                                                   callback, userData, outSession),
                outSession);
}

zpsdk_result createFrameSession(uint32_t id, uint32_t format, uint32_t frameKind, uint64_t value,
                                zpsdk_dsp_block_callback callback, void* userData,
                                DspInterfaceHandle** outSession) {
    return keep(offered().table.create_frame_session(id, format, frameKind, value, callback,
                                                     userData, outSession),
                outSession);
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
        offer = {table, module};
    }
    zpsdk_dsp_interface counting = table;
    counting.create_pcm_session = createPcmSession;
    counting.create_frame_session = createFrameSession;
    counting.release_session = releaseSession;
    return counting;
}
