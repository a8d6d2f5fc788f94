// Turns writes of any size into chunks of whole units, copying only what has to wait.
#pragma once

#include <cstdint>

#include "qelt/qelt_containers.h"

namespace zpsdk {

struct OutBuffer;

// Receives a chunk, under the buffer's mutex if it was made with kContainerLocked.
using ChunkConsumer = void (*)(ByteSpan chunk, void* context);

// Bytes wait until there are `size` of them, rounded up to whole units. A chunk is never longer
// than `limit`, which must be at least that rounded size. Works while the containers module is
// down.
ResultCode qelt_outbuffer_create(OutBuffer** out, std::uint32_t flags, std::uint64_t size,
                                 std::uint64_t limit, std::uint64_t unit);
ResultCode qelt_outbuffer_delete(OutBuffer* buffer);

ResultCode qelt_outbuffer_write(OutBuffer* buffer, ByteSpan data, ChunkConsumer consumer,
                                void* context);

// Delivers the whole units that are waiting and drops the rest.
ResultCode qelt_outbuffer_flush(OutBuffer* buffer, ChunkConsumer consumer, void* context);

using OutBufferPtr = Owned<OutBuffer, qelt_outbuffer_delete>;

}  // namespace zpsdk
