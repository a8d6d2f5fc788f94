// The matrix that owns its elements. An operation that throws leaves it as it was, except where the
// text form of a buffer turns out to be bad half-way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "qelt/qelt_fingerprint/axtr/avfc/base_matrix.h"

namespace avfc {

// Doubling is for a matrix that grows by many small appends, which exact growth makes quadratic.
enum class Growth { exact, doubling };

}  // namespace avfc

template <avfc::Element T>
class HeapMatrix : public BaseMatrix<T> {
    using Base = BaseMatrix<T>;

public:
    HeapMatrix() = default;

    // In elements.
    std::uint32_t capacity() const { return capacity_; }

    using Base::data;
    T* data() { return block_.get(); }

    using Base::getRow;
    BaseVector<T> getRow(std::uint32_t row) { return BaseVector<T>({data() + row * cols_, cols_}); }

    // The capacity becomes exactly the size of the other matrix.
    HeapMatrix& assign(const HeapMatrix& other) {
        if (&other != this) {
            if (other.size() != capacity_) {
                replaceBlock(other.size(), 0);
            }
            resize(other.rows(), other.cols());
            moveElements(data(), other.data(), other.size());
        }
        return *this;
    }

    // The elements stay where they are if the new shape fits the capacity, and are lost otherwise.
    void resize(std::uint32_t rows, std::uint32_t cols) {
        const std::uint32_t needed = Base::checkedSize(rows, cols);
        if (needed > capacity_) {
            replaceBlock(needed, 0);
        }
        rows_ = rows;
        cols_ = cols;
    }

    // The new rows are uninitialised.
    void addRows(std::uint32_t count) { grow(count, cols_, avfc::Growth::exact); }

    // A matrix without columns takes those of the other, which may be this one or a view into it.
    void appendRows(const Base& other, avfc::Growth growth = avfc::Growth::exact) {
        if (cols_ != 0 && other.cols() != cols_) {
            throw SPTLException(avfc::kDifferentColumns);
        }
        const T* source = other.data();
        const std::uint32_t sourceSize = other.size();
        const std::uint32_t oldSize = this->size();
        const Block keepsSourceAlive = grow(other.rows(), other.cols(), growth);
        moveElements(data() + oldSize, source, sourceSize);
    }

    void dropLeadingRows(std::uint32_t count) {
        if (count > rows_) {
            throw SPTLException(avfc::kExcerptTooLong);
        }
        rows_ -= count;
        moveElements(data(), data() + count * cols_, this->size());
    }

    // Becomes a copy of a block of the source. The block must lie inside the source.
    void copyBlock(const Base& source, std::uint32_t firstRow, std::uint32_t rowCount,
                   std::uint32_t firstCol, std::uint32_t colCount) {
        const std::uint32_t stride = source.cols();
        resize(rowCount, colCount);
        for (std::uint32_t row = 0; row < rowCount; ++row) {
            moveElements(data() + row * colCount,
                         source.data() + (firstRow + row) * stride + firstCol, colCount);
        }
    }

    // Frees the elements and leaves no rows and no columns.
    void release() {
        replaceBlock(0, 0);
        rows_ = 0;
        cols_ = 0;
    }

    // Reads a "MAT" buffer (matrix_buffer.h) of either form, which may hold any bytes at all, and
    // returns how many it took. The binary form must fill the buffer exactly.
    std::size_t readMatrixBuffer(std::span<const std::uint8_t> buffer);

private:
    using Base::cols_;
    using Base::data_;
    using Base::rows_;
    using Block = std::unique_ptr<T[]>;

    // The source is read as bytes, since a caller's frames may lie at any address.
    static void moveElements(T* to, const void* from, std::size_t count) {
        if (count != 0) {
            std::memmove(to, from, count * sizeof(T));
        }
    }

    // Carries the first `kept` elements over and returns the old block.
    Block replaceBlock(std::uint32_t capacity, std::uint32_t kept) {
        Block block = capacity == 0 ? nullptr : std::make_unique_for_overwrite<T[]>(capacity);
        moveElements(block.get(), data_, kept);
        data_ = block.get();
        capacity_ = capacity;
        return std::exchange(block_, std::move(block));
    }

    // Returns the old block if it had to be replaced.
    Block grow(std::uint32_t extraRows, std::uint32_t cols, avfc::Growth growth) {
        if (cols == 0) {
            throw SPTLException(avfc::kNoColumns);
        }
        // Rows without columns hold nothing that could be kept.
        const std::uint64_t rows = std::uint64_t{cols_ == 0 ? 0 : rows_} + extraRows;
        const std::uint32_t needed = Base::checkedSize(rows, cols);
        Block oldBlock;
        if (needed > capacity_) {
            const std::uint32_t doubled = 2 * std::min(capacity_, Base::kMaxElements / 2);
            const bool exact = growth == avfc::Growth::exact;
            oldBlock = replaceBlock(exact ? needed : std::max(needed, doubled), this->size());
        }
        rows_ = static_cast<std::uint32_t>(rows);
        cols_ = cols;
        return oldBlock;
    }

    Block block_;
    std::uint32_t capacity_ = 0;
};
