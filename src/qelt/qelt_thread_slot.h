// The thread-local slot that the library shares with the host, in zpsdk_manager_tls_index.
#pragma once

#include "qelt/qelt_thread.h"

namespace zpsdk {

// What a thread may keep in the slot, made with makeHost. This library only ever frees one.
struct ThreadRecord {
    struct Entry {
        const void* key;
        void* value;
        void (*destructor)(void* value);
    };

    EventPtr handle;
    HostBytes buffer;
    HostVector<Entry> entries;
};

// The thread module's own work. It allocates an index only if the host has none, and frees only an
// index that it allocated, together with the calling thread's record.
ResultCode acquireThreadSlot();
ResultCode releaseThreadSlot();

}  // namespace zpsdk
