// One row of values: a view, and a vector that owns its elements. Both convert to std::span.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/avfc/sptl_exception.h"

// T is const in a view that only reads.
template <typename T>
class BaseVector {
public:
    BaseVector() = default;
    explicit BaseVector(std::span<T> elements) : elements_(elements) {}
    BaseVector(const BaseVector&) = delete;
    BaseVector& operator=(const BaseVector&) = delete;
    virtual ~BaseVector() = default;

    T* begin() const { return elements_.data(); }
    T* end() const { return elements_.data() + elements_.size(); }

    // Copies the values into the elements that this vector views. The sizes must be equal.
    BaseVector& assign(std::span<const T> other) {
        if (other.size() != elements_.size()) {
            throw SPTLException(avfc::kUnequalVectorSize);
        }
        if (!other.empty()) {
            std::memmove(elements_.data(), other.data(), other.size_bytes());
        }
        return *this;
    }

protected:
    std::span<T> elements_;
};

template <typename T>
class HeapVector : public BaseVector<T> {
public:
    // New elements are 0.
    void resize(std::uint32_t size) {
        block_.resize(size);
        this->elements_ = block_;
    }

private:
    std::vector<T> block_;
};
