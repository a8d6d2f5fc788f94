#include "qelt/qelt_vector.h"

#include <algorithm>
#include <functional>

#include "qelt/qelt_thread.h"

namespace zpsdk {

struct PtrVector {
    static constexpr std::uint32_t kMagic = 0xabcdef12;

    std::uint32_t magic = kMagic;
    MutexPtr mutex;
    HostVector<void*> items;
    bool sorted = false;
    ItemCompare compare = nullptr;
    ItemRelease release = nullptr;
};

namespace {

constexpr LogSource kSource{"qelt_vector", Package::containers};
constexpr std::size_t kFirstCapacity = 8;
constexpr std::size_t kLargestGrowth = 0x100000;

void makeRoom(HostVector<void*>& items) {
    if (const std::size_t capacity = items.capacity(); items.size() == capacity) {
        items.reserve(capacity + std::clamp(capacity, kFirstCapacity, kLargestGrowth));
    }
}

auto sortedPlace(PtrVector& vector, void* item) {
    return std::ranges::lower_bound(vector.items, item, [&](const void* a, const void* b) {
        const std::int32_t order = vector.compare != nullptr ? vector.compare(a, b) : 0;
        return order != 0 ? order < 0 : std::less()(a, b);
    });
}

}  // namespace

ResultCode qelt_vector_create(PtrVector** out, std::uint32_t flags, ItemCompare compare,
                              ItemRelease release) {
    return containers::create(kSource, out, [&](PtrVector& vector) {
        vector.sorted = (flags & kVectorSorted) != 0;
        vector.compare = compare;
        vector.release = release;
        if ((flags & kContainerLocked) != 0) {
            containers::requireLock(qelt_mutex_create(OutPtr(vector.mutex)));
        }
    });
}

ResultCode qelt_vector_delete(PtrVector* vector) {
    return containers::destroy(kSource, vector, Reason::unknownHandle, qelt_vector_clear);
}

ResultCode qelt_vector_add(PtrVector* vector, void* item) {
    return catchingFailures(kSource, [&] {
        requireHandle(vector, Package::containers, Reason::unknownHandle);
        const MutexGuard guard(vector->mutex.get());
        HostVector<void*>& items = vector->items;
        makeRoom(items);
        items.insert(vector->sorted ? sortedPlace(*vector, item) : items.end(), item);
    });
}

ResultCode qelt_vector_clear(PtrVector* vector) {
    return catchingFailures(kSource, [&] {
        requireHandle(vector, Package::containers);
        const MutexGuard guard(vector->mutex.get());
        // By index, because the release function may call back and add items.
        for (std::size_t i = 0; vector->release != nullptr && i < vector->items.size(); ++i) {
            vector->release(vector->items[i]);
        }
        vector->items.clear();
    });
}

ResultCode qelt_vector_count(PtrVector* vector, std::uint32_t* outCount) {
    return catchingFailures(kSource, [&] {
        require(outCount != nullptr, containers::kInvalidArgument);
        if (vector == nullptr) {
            *outCount = 0;
            return;
        }
        requireHandle(vector, Package::containers);
        const MutexGuard guard(vector->mutex.get());
        *outCount = static_cast<std::uint32_t>(vector->items.size());
    });
}

ResultCode qelt_vector_get_index(PtrVector* vector, std::uint32_t index, void** outItem) {
    return catchingFailures(kSource, [&] {
        require(outItem != nullptr, containers::kInvalidArgument);
        requireHandle(vector, Package::containers);
        const MutexGuard guard(vector->mutex.get());
        if (index >= vector->items.size()) {
            return softCode(Package::containers, Reason::outOfRange);
        }
        *outItem = vector->items[index];
        return kOk;
    });
}

}  // namespace zpsdk
