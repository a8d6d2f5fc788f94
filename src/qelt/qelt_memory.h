// Owners and containers for memory from the host's allocator. Lack of it throws std::bad_alloc.
#pragma once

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

template <typename T>
struct HostAllocator {
    using value_type = T;

    HostAllocator() = default;
    template <typename Other>
    constexpr HostAllocator(const HostAllocator<Other>& /*other*/) noexcept {}

    T* allocate(std::size_t count) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "the host aligns as malloc does");
        constexpr std::size_t kItemSize = sizeof(T[1]);
        void* memory =
            count <= SIZE_MAX / kItemSize ? zpsdk_manager_alloc(count * kItemSize) : nullptr;
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(memory);
    }

    void deallocate(T* memory, std::size_t /*count*/) noexcept { zpsdk_manager_free(memory); }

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
        zpsdk_manager_free(object);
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
