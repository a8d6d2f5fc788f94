// What the parts of the host know of each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zpsdk/dsp_interface.h"
#include "zpsdk/host.h"

namespace host {

extern const ErrorInfoInterface kErrorInfo;
extern const HandleManagerInterface kHandleManager;

// Releases every handle that `module` has registered.
void releaseHandlesOf(const void* module);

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
// down, until the module offers its table again.
void withdrawOffer(const void* module);

// Whether `module` is in use: it has a handle open, or a session is being opened. A module asks
// only on its way down, so the answer no also withdraws its offer.
bool stillInUse(const void* module);

}  // namespace host
