#include "qelt/qelt_outbuffer.h"

#include <algorithm>
#include <utility>

#include "qelt/qelt_thread.h"

namespace zpsdk {

struct OutBuffer {
    static constexpr std::uint32_t kMagic = 0x54567678;  // "xvVT"

    [[nodiscard]] std::uint64_t wholeUnits(std::uint64_t bytes) const {
        return bytes - bytes % unit;
    }

    void hold(ByteSpan data) {
        zpsdk_manager_memcpy(storage.get() + fill, data.data(), data.size());
        fill += data.size();
    }

    ByteSpan takeHeld() { return {storage.get(), wholeUnits(std::exchange(fill, 0))}; }

    std::uint32_t magic = kMagic;
    MutexPtr mutex;
    std::uint64_t size = 0;
    std::uint64_t limit = 0;
    std::uint64_t unit = 0;
    HostPtr<std::uint8_t> storage;  // not cleared, so a huge one costs only what is written
    std::uint64_t fill = 0;
};

namespace {

constexpr LogSource kSource{"qelt_outbuffer", Package::containers};

void requireBufferAndConsumer(const OutBuffer* buffer, ChunkConsumer consumer) {
    require(consumer != nullptr, containers::kInvalidArgument);
    requireHandle(buffer, Package::containers, Reason::unknownHandle);
}

}  // namespace

ResultCode qelt_outbuffer_create(OutBuffer** out, std::uint32_t flags, std::uint64_t size,
                                 std::uint64_t limit, std::uint64_t unit) {
    return catchingFailures(kSource, [&] {
        require(out != nullptr && size != 0 && unit != 0, containers::kInvalidArgument);
        const std::uint64_t units = (size - 1) / unit + 1;
        require(units <= limit / unit, containers::kInvalidArgument);

        auto buffer = makeHost<OutBuffer>();
        buffer->size = units * unit;
        buffer->limit = limit;
        buffer->unit = unit;
        buffer->storage.reset(HostAllocator<std::uint8_t>().allocate(buffer->size));
        if ((flags & kContainerLocked) != 0) {
            containers::requireLock(qelt_mutex_create(OutPtr(buffer->mutex)));
        }
        *out = buffer.release();
    });
}

ResultCode qelt_outbuffer_delete(OutBuffer* buffer) {
    return containers::destroy(kSource, buffer, Reason::unknownHandle);
}

ResultCode qelt_outbuffer_write(OutBuffer* buffer, ByteSpan data, ChunkConsumer consumer,
                                void* context) {
    return catchingFailures(kSource, [&] {
        requireBufferAndConsumer(buffer, consumer);
        const MutexGuard guard(buffer->mutex.get());
        while (buffer->fill + data.size() >= buffer->size) {
            std::uint64_t taken = 0;
            if (buffer->fill > 0) {
                taken = buffer->size - buffer->fill;
                buffer->hold(data.first(taken));
                consumer(buffer->takeHeld(), context);
            } else {
                taken = buffer->wholeUnits(std::min<std::uint64_t>(buffer->limit, data.size()));
                consumer(data.first(taken), context);
            }
            data = data.subspan(taken);
        }
        buffer->hold(data);
    });
}

ResultCode qelt_outbuffer_flush(OutBuffer* buffer, ChunkConsumer consumer, void* context) {
    return catchingFailures(kSource, [&] {
        requireBufferAndConsumer(buffer, consumer);
        const MutexGuard guard(buffer->mutex.get());
        if (const ByteSpan chunk = buffer->takeHeld(); !chunk.empty()) {
            consumer(chunk, context);
        }
    });
}

}  // namespace zpsdk
