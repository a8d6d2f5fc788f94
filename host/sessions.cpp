// The DSP module's interface table as the host hands it out: one table for the life of the
// library, whose functions pass each call on to the table that the module offers while it is up.
// Each session opened through it is registered as a handle of the module, so that the module is
// in use while one is open, as it is while a stream is.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <span>
#include <utility>

#include "services.h"

namespace {

constexpr uint32_t kSessionMagic = 0x53455353;  // "SESS"

// What the module offered: its own table, and itself.
struct Offer {
    zpsdk_dsp_interface table;
    void* module;
};

// Every offer stays for the life of the library, so that a call that found one just before it
// was withdrawn still has its table. The same module offers the same table each time it starts, so
// there are seldom more than one, and the first few take no memory.
std::mutex offersMutex;
std::array<Offer, 4> firstOffers;
std::size_t firstOfferCount = 0;
std::list<Offer> moreOffers;

// The offer last made. It is open from the module's registration of its table until the module
// is told that nothing uses it, or shuts down or is shut down; closing while the host decides
// whether anything does.
enum class State { closed, open, closing };
std::atomic<const Offer*> lastOffer;
std::atomic<State> state{State::closed};

// The module's start-up that made the offer last, set before the offer opens.
std::atomic<uint32_t> offerStartUp;

// The sessions being opened, counted from before the module's create until the host has
// registered the session. With `state` it makes a handshake in which every access is sequentially
// consistent: an opening counts itself before it looks at the state, and the question whether the
// module is in use closes the offer before it looks at the count.
std::atomic<uint32_t> openings;

// An opening that the module's create makes again from a callback, on the same thread, is part of
// the one under way.
thread_local uint32_t openingDepth = 0;

// An opening is admitted for one start-up of the module, and its session registered for that one:
// where it has ended meanwhile, the session is refused and closed again.
class Opening {
public:
    Opening() : outermost_(openingDepth++ == 0) {
        if (outermost_) {
            admit();
        } else {
            startUp_ = offerStartUp.load();
            admitted_ = state.load() != State::closed;
        }
    }
    ~Opening() {
        --openingDepth;
        if (outermost_ && admitted_) {
            openings.fetch_sub(1);
        }
    }
    Opening(const Opening&) = delete;
    Opening& operator=(const Opening&) = delete;

    [[nodiscard]] bool admitted() const { return admitted_; }
    [[nodiscard]] uint32_t startUp() const { return startUp_; }

private:
    // While the host decides, it waits for the answer, which takes no longer than a look at the
    // handles.
    void admit() {
        for (;;) {
            startUp_ = offerStartUp.load();
            openings.fetch_add(1);
            const State now = state.load();
            if (now == State::open && offerStartUp.load() == startUp_) {
                admitted_ = true;
                return;
            }
            openings.fetch_sub(1);
            if (now == State::closed) {
                return;
            }
            state.wait(State::closing);
        }
    }

    bool outermost_;
    bool admitted_ = false;
    uint32_t startUp_ = 0;
};

// The offer of a module that is up, or null.
const Offer* offered() {
    return state.load() != State::closed ? lastOffer.load() : nullptr;
}

// The module answers for itself while it is coming up, or where it went down after the offer was
// found, and its answer is given as the host's.
zpsdk_result asTheHosts(zpsdk_result answer) {
    return answer == ZPSDK_DSP_NOT_INITIALIZED ? ZPSDK_HOST_NOT_INITIALIZED : answer;
}

zpsdk_result closeSession(void* session) {
    const Offer* offer = lastOffer.load();
    return offer->table.release_session(static_cast<DspInterfaceHandle*>(session));
}

// A session that the host can't keep account of is closed again.
template <typename Create>
zpsdk_result openSession(DspInterfaceHandle** outSession, Create create) {
    const Opening opening;
    const Offer* offer = opening.admitted() ? lastOffer.load() : nullptr;
    if (offer == nullptr) {
        return ZPSDK_HOST_NOT_INITIALIZED;
    }
    if (const zpsdk_result created = create(offer->table); created != ZPSDK_SUCCESS) {
        return asTheHosts(created);
    }
    const zpsdk_result kept = host::registerHandleOf(offer->module, opening.startUp(), *outSession,
                                                     kSessionMagic, closeSession);
    if (kept != ZPSDK_SUCCESS) {
        offer->table.release_session(std::exchange(*outSession, nullptr));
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

using Table = zpsdk_dsp_interface;

// The function that passes a call on to a slot of the module's table, while the module is up.
template <auto Slot>
struct WhileUp;

template <typename... Arguments, zpsdk_result (*Table::*Slot)(Arguments...)>
struct WhileUp<Slot> {
    static zpsdk_result call(Arguments... arguments) {
        const Offer* offer = offered();
        return offer != nullptr ? asTheHosts((offer->table.*Slot)(arguments...))
                                : ZPSDK_HOST_NOT_INITIALIZED;
    }
};

// The same for a slot that takes a session. A session is open only on a module that is up; a
// null one goes to the module, which refuses it. From the check that it is open to the return, the
// session is not closed: a release, or the forced shutdown's, is done as the call ends.
template <auto Slot>
struct OnSession;

template <typename... Arguments, zpsdk_result (*Table::*Slot)(DspInterfaceHandle*, Arguments...)>
struct OnSession<Slot> {
    static zpsdk_result call(DspInterfaceHandle* session, Arguments... arguments) {
        if (session == nullptr) {
            return WhileUp<Slot>::call(session, arguments...);
        }
        const host::HandleInCall inCall(session, kSessionMagic);
        if (inCall.result() != ZPSDK_SUCCESS) {
            return inCall.result();
        }
        return WhileUp<Slot>::call(session, arguments...);
    }
};

constexpr Table kCountingTable{
    .reserved = 0,
    .alg_count = WhileUp<&Table::alg_count>::call,
    .alg_info = WhileUp<&Table::alg_info>::call,
    .create_pcm_session = createPcmSession,
    .create_frame_session = createFrameSession,
    .write_pcm = OnSession<&Table::write_pcm>::call,
    .write_frames = OnSession<&Table::write_frames>::call,
    .write = OnSession<&Table::write>::call,
    .end_of_write = OnSession<&Table::end_of_write>::call,
    .info_by_key = OnSession<&Table::info_by_key>::call,
    .release_session = releaseSession,
    .block_fields = WhileUp<&Table::block_fields>::call,
    .data_info_by_key = WhileUp<&Table::data_info_by_key>::call,
    .block_info_by_key = WhileUp<&Table::block_info_by_key>::call,
    .free_block = WhileUp<&Table::free_block>::call,
    .retrieve = OnSession<&Table::retrieve>::call,
    .free_output = WhileUp<&Table::free_output>::call,
};

void resolve(bool used) {
    State expected = State::closing;
    state.compare_exchange_strong(expected, used ? State::open : State::closed);
    state.notify_all();
}

// Throws std::bad_alloc.
const Offer& keep(const zpsdk_dsp_interface& table, void* module) {
    const auto same = [&](const Offer& offer) {
        return offer.module == module && std::memcmp(&offer.table, &table, sizeof table) == 0;
    };
    const auto first = std::span(firstOffers).first(firstOfferCount);
    if (const auto found = std::ranges::find_if(first, same); found != first.end()) {
        return *found;
    }
    if (const auto found = std::ranges::find_if(moreOffers, same); found != moreOffers.end()) {
        return *found;
    }
    if (firstOfferCount < firstOffers.size()) {
        return firstOffers[firstOfferCount++] = {table, module};
    }
    moreOffers.push_back({table, module});
    return moreOffers.back();
}

}  // namespace

const zpsdk_dsp_interface& host::openOffer(const zpsdk_dsp_interface& table, void* module) {
    const std::lock_guard lock(offersMutex);
    lastOffer.store(&keep(table, module));
    offerStartUp.store(host::startUpOf(module));
    state.store(State::open);
    state.notify_all();
    return kCountingTable;
}

void host::withdrawOffer(const void* module, uint32_t startUp) {
    const Offer* offer = lastOffer.load();
    if (offer != nullptr && offer->module == module &&
        (startUp == 0 || offerStartUp.load() == startUp)) {
        state.store(State::closed);
        state.notify_all();
    }
}

namespace {

bool inUse(const void* module) {
    const Offer* offer = lastOffer.load();
    if (offer == nullptr || offer->module != module) {
        return host::hasUsers(module);
    }
    if (openingDepth > 0) {
        return true;  // asked from inside an opening on this thread, whose session is a user
    }
    State expected = State::open;
    const bool closing = state.compare_exchange_strong(expected, State::closing);
    const bool used = openings.load() != 0 || host::hasUsers(module);
    if (closing) {
        resolve(used);
    }
    return used;
}

}  // namespace

// A module that nothing uses goes down, so its start-up ends here: nothing opened for it later is
// kept.
bool host::stillInUse(const void* module) {
    const bool used = inUse(module);
    if (!used) {
        endStartUp(module, startUpOf(module), false);
    }
    return used;
}
