// What the parts of the host know of each other.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace host {

extern const ErrorInfoInterface kErrorInfo;
extern const HandleManagerInterface kHandleManager;

// The start-ups of a module, counted from 1 at its first registration. Both change under the
// handle manager's lock, and `latest` also as the module registers.
struct StartUps {
    std::atomic<uint32_t> latest{0};
    std::atomic<uint32_t> ended{0};
};

// Those of `module`, or null for no module or an address that is not one.
StartUps* startUpsOf(const void* module);

// The latest start-up of `module`, or 0.
uint32_t startUpOf(const void* module);

// Ends start-up `startUp` of `module`, however the module goes down: its offer is withdrawn, and
// from now on no handle is registered for that start-up. With `releaseHandles`, the handles
// registered for it or before are released too, and none of a later start-up.
void endStartUp(const void* module, uint32_t startUp, bool releaseHandles);

// Registers `object` as a handle of start-up `startUp` of `module`, or refuses it with
// ZPSDK_HOST_NOT_INITIALIZED where that start-up has ended.
zpsdk_result registerHandleOf(void* module, uint32_t startUp, void* object, uint32_t magic,
                              zpsdk_delete_callback onRelease);

// A call on a handle, from the check that it is registered with `magic` to the end of the call,
// which the handle's release doesn't pass: a release that meets one answers at once and leaves the
// delete callback to the end of the last such call. Calls may be nested.
class HandleInCall {
public:
    HandleInCall(void* handle, uint32_t magic);
    ~HandleInCall();
    HandleInCall(const HandleInCall&) = delete;
    HandleInCall& operator=(const HandleInCall&) = delete;

    // What validating the handle answers.
    [[nodiscard]] zpsdk_result result() const { return result_; }

private:
    void* handle_;
    void* record_ = nullptr;
    zpsdk_result result_;
};

// Whether `module` has a handle registered, or one whose release is under way.
bool hasUsers(const void* module);

// How many of the handles released last have their addresses held back from new memory.
constexpr std::size_t kHeldBackHandles = 256;

// Holds back the address of a handle being released. One release at a time calls it: the handle
// manager's, under its lock.
void holdBack(const void* address);

// Whether `address` is that of one of those handles.
bool heldBack(const void* address);

// Memory of `size` bytes from `allocate`, at an address that is not held back, or null. The blocks
// passed over go back through `deallocate`.
void* freshMemory(std::size_t size, void* (*allocate)(std::size_t), void (*deallocate)(void*));

// Offers the DSP module's own `table` through the table to hand out in place of it, which
// registers each session that it opens as a handle of `module`, and releasing the handle closes
// the session. The table handed out stays valid for the life of the library.
const zpsdk_dsp_interface& openOffer(const zpsdk_dsp_interface& table, void* module);

// From now on that table refuses to open sessions of `module`, and answers as for a module that is
// down, until the module offers its table again. Only the offer of start-up `startUp` is withdrawn,
// or the latest one for 0.
void withdrawOffer(const void* module, uint32_t startUp = 0);

// Whether `module` is in use: it has a handle open, or a session is being opened. A module asks
// only on its way down, so the answer no also withdraws its offer.
bool stillInUse(const void* module);

}  // namespace host
