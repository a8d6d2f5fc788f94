// Owners and containers for memory from the host's allocator. Lack of it throws std::bad_alloc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "zpsdk/manager.h"

namespace zpsdk {

// The host's zpsdk_manager_alloc, _realloc and _free, unless this thread holds a MemoryReserve.
// Every allocation of the module goes through these. Each block has room for a pointer at least.
void* hostAllocate(std::uint64_t size);
void* hostReallocate(void* memory, std::uint64_t size);
void hostFree(void* memory);

// Keeps the host's allocator, which is the application's code, out of a stretch in which the thread
// holds a lock that the application may be waiting for: the blocks that the stretch will allocate
// are taken beforehand, as many and as large as the last stretch of its kind took, and what it
// frees is freed at the end. Meanwhile, on this thread, an allocation that no block fits and a
// reallocation fail, and a free waits. One at a time in a process: the lock serialises them.
class MemoryReserve {
public:
    // Takes the blocks now, or none where `allocating` is false.
    explicit MemoryReserve(bool allocating);
    // Gives back the blocks left over, and frees what the stretch freed.
    ~MemoryReserve();
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;

    // From the beginning to the end of the stretch.
    void enter();
    void leave();

    void* take(std::uint64_t size);
    void keepFreed(void* memory);

    static constexpr std::size_t kBlocks = 128;

private:
    std::array<void*, kBlocks> blocks_{};
    std::array<std::uint32_t, kBlocks> sizes_{};
    std::size_t taken_ = 0;
    void* freed_ = nullptr;  // a list through the blocks' first bytes
};

template <typename T>
struct HostAllocator {
    using value_type = T;

    HostAllocator() = default;
    template <typename Other>
    constexpr HostAllocator(const HostAllocator<Other>& /*other*/) noexcept {}

    T* allocate(std::size_t count) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "the host aligns as malloc does");
        constexpr std::size_t kItemSize = sizeof(T[1]);
        void* memory = count <= SIZE_MAX / kItemSize ? hostAllocate(count * kItemSize) : nullptr;
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t /*count*/) noexcept { hostFree(memory); }

    bool operator==(const HostAllocator&) const = default;
};

template <typename T>
using HostVector = std::vector<T, HostAllocator<T>>;
template <typename T>
using HostList = std::list<T, HostAllocator<T>>;
using HostString = std::basic_string<char, std::char_traits<char>, HostAllocator<char>>;
using HostBytes = HostVector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

template <typename T, std::size_t kExtent>
ByteSpan bytesOf(std::span<T, kExtent> values) {
    return {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()};
}

inline HostBytes copyBytes(ByteSpan bytes) {
    HostBytes copy(bytes.size());
    zpsdk_manager_memcpy(copy.data(), bytes.data(), bytes.size());
    return copy;
}

template <auto kRelease>
struct ReleaseWith {
    template <typename T>
    void operator()(T* object) const {
        kRelease(object);
    }
};

// Owns an object that has a function of its own for releasing it.
template <typename T, auto kRelease>
using Owned = std::unique_ptr<T, ReleaseWith<kRelease>>;

struct HostDelete {
    template <typename T>
    void operator()(T* object) const {
        std::destroy_at(object);
        hostFree(object);
    }
};

template <typename T>
using HostPtr = std::unique_ptr<T, HostDelete>;

// A NUL-terminated text that can be handed to a caller who frees it through the host.
using HostText = HostPtr<char>;

template <typename T, typename... Arguments>
HostPtr<T> makeHost(Arguments&&... arguments) {
    HostPtr<std::byte> memory(reinterpret_cast<std::byte*>(HostAllocator<T>().allocate(1)));
    ::new (memory.get()) T(std::forward<Arguments>(arguments)...);
    return HostPtr<T>(std::launder(reinterpret_cast<T*>(memory.release())));
}

// Destroys an object that makeHost made and its owner released.
template <typename T>
void deleteHost(T* object) {
    const HostPtr<T> owner(object);
}

// Lets a function with a `T**` output fill an owner: `create(OutPtr(owner))`. The owner has the
// object once the whole expression has ended.
template <typename Owner>
class OutPtr {
public:
    explicit OutPtr(Owner& owner) : owner_(owner) {}
    ~OutPtr() { owner_.reset(object_); }
    OutPtr(const OutPtr&) = delete;
    OutPtr& operator=(const OutPtr&) = delete;

    operator typename Owner::pointer *() { return &object_; }

private:
    Owner& owner_;
    typename Owner::pointer object_ = nullptr;
};

}  // namespace zpsdk
