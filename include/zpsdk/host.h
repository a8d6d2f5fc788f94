/* The small manager library that comes with the DSP module, for using it without the rest of the
 * SDK. It provides everything in zpsdk/manager.h; this is what its owner calls. Every function may
 * be called from any thread. */
#ifndef ZPSDK_HOST_H
#define ZPSDK_HOST_H

#include <stddef.h>

#include "zpsdk/manager.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZPSDK_HOST_INVALID_ARGUMENT 0x90800001u
#define ZPSDK_HOST_OUT_OF_MEMORY 0x90800002u
#define ZPSDK_HOST_NOT_FOUND 0x10800003u
#define ZPSDK_HOST_NOT_INITIALIZED 0x90800007u
#define ZPSDK_HOST_ALREADY_EXISTS 0x9080000bu
#define ZPSDK_HOST_UNKNOWN_HANDLE 0x90800320u /* never registered, or released */
#define ZPSDK_HOST_WRONG_HANDLE 0x90800321u   /* registered, but of another kind */
#define ZPSDK_HOST_MODULE_FAILED 0x9080003du  /* a module's shutdown callback threw */

/* What module_in_use answers for a module that something uses. The DSP module's last shutdown
 * gives it as 0x90a10000 plus this, ZPSDK_DSP_IN_USE. */
#define ZPSDK_HOST_IN_USE 1u

/* The record to pass to zpsdk_dsp_initialize. It lives as long as the library. This host counts a
 * module as in use while any of its handles, such as a stream, is open, or is being released and
 * its delete callback has not returned. Each register_module begins a start-up of the module, which
 * ends where module_in_use answers 0 or a forced shutdown takes the module down: from then on
 * register_handle refuses a handle of that start-up with ZPSDK_HOST_NOT_INITIALIZED.
 *
 * The DSP module's interface table, which acquire_interface gives while the module is up, is the
 * host's own, and the pointer stays valid as long as the library is loaded. A session that it opens
 * counts as a handle too, from its creation to its release_session; a session that is not open is
 * refused with ZPSDK_HOST_UNKNOWN_HANDLE. While the module is coming up, from its last shutdown or
 * a forced one, and after a start-up that failed, until it is initialised again, the other
 * functions of the table return ZPSDK_HOST_NOT_INITIALIZED. Free blocks and texts while the module
 * is up. A session released, by release_session or a forced shutdown, while a call of the table on
 * it is under way is closed as that call returns, and the release does not wait for it; a call
 * that a forced shutdown meets before it has reached the module returns
 * ZPSDK_HOST_NOT_INITIALIZED, whether or not the module is up again by then.
 *
 * Handles: a released handle is refused with ZPSDK_HOST_UNKNOWN_HANDLE. The addresses of the last
 * 256 handles released are kept from the memory that zpsdk_manager_alloc and _realloc give and from
 * new users, so that a stale handle is refused rather than taken for a new one at its address until
 * that many more handles have been released. zpsdk_manager_realloc gives such an address only where
 * the allocator moved the block there and then had no memory for a block elsewhere. */
ZPSDK_MANAGER_API const ManagerHandle* zpsdk_host_manager(void);

/* Makes the user handle that zpsdk_dsp_feature_audio_begin asks for. Any number of streams and
 * threads may share one. Release it with zpsdk_manager_handle_release. */
ZPSDK_MANAGER_API zpsdk_result zpsdk_host_create_user(void** out_user);

/* Shuts every module down, however often it was initialised, and releases its open handles. Each
 * module is asked first: while a call is under way in the DSP module, on another thread or on this
 * one (from a callback), it answers that it is in use (ZPSDK_DSP_IN_USE), stays up and keeps its
 * handles, and the call completes; that answer is returned, and the modules after it are not asked.
 * A shutdown callback that throws counts as one that answered ZPSDK_HOST_MODULE_FAILED, unless the
 * module had asked back (module_in_use) before: then it has agreed, its handles are released and it
 * counts as down, whatever the callback answers. A forced shutdown from inside a module's shutdown
 * callback skips that module, as one that is down. Forced shutdowns on several threads at once take
 * each module down once, and each returns success.
 *
 * What is released is every handle of the start-up that the module ended, the sessions of the DSP
 * module's table among them, and nothing of a start-up that another thread makes meanwhile. A
 * session that an opening on another thread gives out as the module goes down is released with
 * them, or closed again at once and refused with ZPSDK_HOST_NOT_INITIALIZED: no handle of a
 * start-up is registered after it has ended. */
ZPSDK_MANAGER_API zpsdk_result zpsdk_host_force_shutdown(void);

/* How often zpsdk_manager_initialize has been called and not yet been matched by a shutdown. */
ZPSDK_MANAGER_API uint32_t zpsdk_host_start_count(void);

/* The functions behave as malloc, realloc and free, and must be thread-safe. An allocation or a
 * reallocation that throws counts as one that failed, and a free that throws as done. They are
 * never called while the DSP module holds its lifecycle lock, so they may take a lock that another
 * thread holds around its own initialise, shutdown or forced shutdown. The host's own records use
 * the C++ runtime's heap (global operator new and delete, malloc), also while the DSP module holds
 * its lifecycle lock, as it registers or unregisters its interfaces: a replacement of that heap
 * must not wait for a thread that is in an initialise, a shutdown or a forced shutdown. */
typedef struct zpsdk_allocator {
    void* (*allocate)(size_t size);
    void* (*reallocate)(void* memory, size_t size);
    void (*deallocate)(void* memory);
} zpsdk_allocator;

/* Puts `allocator` behind zpsdk_manager_alloc, _realloc and _free; null brings back the C
 * library's. The record is not copied. Memory is freed by the allocator that is set at that time.
 */
ZPSDK_MANAGER_API void zpsdk_host_set_allocator(const zpsdk_allocator* allocator);

typedef struct zpsdk_error_info {
    zpsdk_result result;     /* what the caller got */
    zpsdk_result raw_result; /* the code that caused it, with its own package */
    char function[64];
    char message[128]; /* often empty */
} zpsdk_error_info;

/* The outcome that a module last recorded on this thread. The record belongs to the thread. */
ZPSDK_MANAGER_API const zpsdk_error_info* zpsdk_host_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
