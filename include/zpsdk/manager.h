/* What a host provides to the DSP module: a record of functions handed to zpsdk_dsp_initialize, two
 * named interfaces, and fourteen symbols that the module imports from the manager library.
 *
 * Every function may be called from any thread. zpsdk/host.h describes the manager library that
 * comes with the module; an application may keep that library and bring its own ManagerHandle. */
#ifndef ZPSDK_MANAGER_H
#define ZPSDK_MANAGER_H

#include <stdint.h>

#include "zpsdk/linkage.h"
#include "zpsdk/result.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ZPSDK_MANAGER_MAGIC 0x1eeeeee1u
#define ZPSDK_VERSION "3.06.1"

/* Takes a module down however many users it has. It answers ZPSDK_SUCCESS once the module is
 * down, ZPSDK_MODULE_DOWN where it was down already (another forced shutdown came first), and
 * any other code where it stays up. A module that has asked module_in_use during the callback has
 * agreed and is down, whatever the callback answers or throws after. A forced shutdown that the
 * callback makes itself does not ask its own module again, but takes it as down. */
typedef zpsdk_result (*zpsdk_shutdown_callback)(void);

/* A bare number, without severity or package. */
#define ZPSDK_MODULE_DOWN 7u

/* Must stay valid until the module has shut down. Reserved arguments are always null. */
typedef struct ManagerHandle {
    uint32_t magic;      /* ZPSDK_MANAGER_MAGIC */
    const char* version; /* ZPSDK_VERSION */

    zpsdk_result (*register_module)(uint32_t area, const char* name,
                                    zpsdk_shutdown_callback forced_shutdown, void** out_module);

    /* 0 when nothing uses the module. Any other answer makes its last shutdown fail. A handle whose
     * delete callback has not returned is a user. The module asks with its lifecycle lock held,
     * so this must not call into the module, nor wait for a thread that does; it may wait for a
     * delete callback, which does not wait for the answer. A forced shutdown asks too, once the
     * module has agreed to go down, and does not look at the answer. */
    uint32_t (*module_in_use)(void* module);

    /* Offers `size` bytes of function table to other modules under `name`. */
    zpsdk_result (*register_interface)(void* module, const char* name, void* reserved1,
                                       const void* table, uint64_t size, void* reserved2,
                                       void** out_registration);
    void (*unregister_interface)(void* registration, void* reserved);

    zpsdk_result (*acquire_interface)(const char* name, void* reserved1, void* reserved2,
                                      const void** out_interface);
} ManagerHandle;

#define ZPSDK_HANDLE_MANAGER_INTERFACE "_zpsdk_handlemanager_interface"

/* What it throws is dropped, and the handle is released all the same. */
typedef zpsdk_result (*zpsdk_delete_callback)(void* object);

/* Keeps track of the handles given to callers, so that a stale one is refused, not followed. */
typedef struct HandleManagerInterface {
    void (*release_interface)(const struct HandleManagerInterface* self);

    /* From now on the address `object` is a handle of the kind `magic`. */
    zpsdk_result (*register_handle)(void* module, void* object, uint32_t magic,
                                    zpsdk_delete_callback on_release);

    /* 0 when `handle` is registered with `magic`. Callers see the low 16 bits of other answers. */
    zpsdk_result (*validate)(const void* handle, uint32_t magic);
    void* unused1;

    /* Forgets the handle and calls its delete callback. */
    zpsdk_result (*release)(void* handle);
    void* unused2;

    /* 0 when `user` identifies a user of the SDK. */
    zpsdk_result (*check_user)(const void* user);
} HandleManagerInterface;

#define ZPSDK_ERROR_INFO_INTERFACE "_zpsdk_errorinfo_interface"

/* Records the outcome of an exported call, successes too. */
typedef struct ErrorInfoInterface {
    void (*release_interface)(const struct ErrorInfoInterface* self);

    /* `result` is what the caller gets, `raw_result` what caused it. `message` may be null. */
    void (*set)(zpsdk_result result, zpsdk_result raw_result, const char* function,
                const char* message);
} ErrorInfoInterface;

/* Log categories, and the bits of a package's flag word that switch them on. */
#define ZPSDK_LOG_ERROR 0x01u
#define ZPSDK_LOG_INFO 0x04u
#define ZPSDK_LOG_TRACE 0x08u /* API trace (package 0xa1) and timings (package 0x35) */

/* `source` is a file name or a tag, and `code` a result or a package << 16. `format` is a printf
 * format for the arguments that follow. Either text may be null. */
typedef void (*LogCallback)(uint32_t line, const char* source, uint32_t category, zpsdk_result code,
                            const char* format, ...);

/* One flag word for each package. */
typedef uint32_t LogFlagTable[256];

/* The imports. On Windows they are bound by the ordinal in brackets. */

/* [1], [2] Each successful start is paired with one stop. `manager` may be null. */
ZPSDK_MANAGER_API zpsdk_result zpsdk_manager_initialize(const ManagerHandle* manager);
ZPSDK_MANAGER_API zpsdk_result zpsdk_manager_shutdown(void);

/* [3], [4], [6] As free, malloc and realloc, alignment included. */
ZPSDK_MANAGER_API zpsdk_result zpsdk_manager_free(void* memory);
ZPSDK_MANAGER_API void* zpsdk_manager_alloc(uint64_t size);
ZPSDK_MANAGER_API void* zpsdk_manager_realloc(void* memory, uint64_t size);

/* [9] to [12] As their namesakes in <string.h>. A pointer may be null when the size is 0. */
ZPSDK_MANAGER_API void zpsdk_manager_memcpy(void* to, const void* from, uint64_t size);
ZPSDK_MANAGER_API void zpsdk_manager_memmove(void* to, const void* from, uint64_t size);
ZPSDK_MANAGER_API void zpsdk_manager_memset(void* to, int byte, uint64_t size);
ZPSDK_MANAGER_API int zpsdk_manager_memcmp(const void* a, const void* b, uint64_t size);

/* [24] Releases a registered handle. Null is accepted. */
ZPSDK_MANAGER_API zpsdk_result zpsdk_manager_handle_release(void* handle);

/* [25] The thread-local slot that the modules share. A module that finds 0 allocates one. */
ZPSDK_MANAGER_API extern uint32_t zpsdk_manager_tls_index;

/* [26], [27] Logging is off until both are set. They are read without a lock before every line, so
 * change them only while no other thread is inside the module. */
ZPSDK_MANAGER_API extern LogFlagTable zpsdk_manager_log_flags;
ZPSDK_MANAGER_API extern LogCallback zpsdk_manager_log_callback;

/* [28] As ErrorInfoInterface.set, for use before that interface has been acquired. */
ZPSDK_MANAGER_API void zpsdk_manager_set_error(zpsdk_result result, zpsdk_result raw_result,
                                               const char* function, const char* message);

#ifdef __cplusplus
}
#endif

#endif
