// A list with a known limit, which needs no allocation.
#pragma once

#include <array>
#include <cstddef>

namespace zpsdk::tvr5 {

template <typename T, std::size_t kCapacity>
class BoundedList {
public:
    // There must be room.
    void push_back(const T& item) { items_[size_++] = item; }

    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] bool empty() const { return size_ == 0; }

    T* begin() { return items_.data(); }
    T* end() { return items_.data() + size_; }
    [[nodiscard]] const T* begin() const { return items_.data(); }
    [[nodiscard]] const T* end() const { return items_.data() + size_; }

    T& operator[](std::size_t index) { return items_[index]; }
    const T& operator[](std::size_t index) const { return items_[index]; }

private:
    std::array<T, kCapacity> items_;  // set only up to size_
    std::size_t size_ = 0;
};

}  // namespace zpsdk::tvr5
