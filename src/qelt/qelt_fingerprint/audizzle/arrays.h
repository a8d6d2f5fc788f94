// Aligned float arrays and matrices, and copying and filling them. A matrix is a table of row
// pointers into one block. Lack of memory is a std::bad_alloc.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/aligned_memory.h"

namespace audizzle {

// An array that owns its memory.
using Array = platform::AlignedVector<float>;

// A matrix that owns its memory, and starts as zeros.
class Matrix {
public:
    Matrix() = default;
    Matrix(std::size_t rows, std::size_t cols);
    Matrix(Matrix&&) noexcept = default;
    Matrix& operator=(Matrix&&) noexcept = default;

    std::size_t rows() const { return table_.size(); }
    std::size_t cols() const { return table_.empty() ? 0 : cols_; }

    // The row table, as the kit's functions take it.
    float** data() { return table_.data(); }
    const float* const* data() const { return table_.data(); }

    std::span<float> operator[](std::size_t row) { return {table_[row], cols_}; }
    std::span<const float> operator[](std::size_t row) const { return {table_[row], cols_}; }

    // All the rows, one after the other.
    std::span<float> values() { return block_; }
    std::span<const float> values() const { return block_; }

private:
    std::size_t cols_ = 0;
    Array block_;
    std::vector<float*> table_;
};

// Uninitialised memory that the caller must free. Freeing accepts null and leaves null.
float* allocArray(std::size_t n);
void freeArray(float*& array);
float** allocMatrix(std::size_t rows, std::size_t cols);
void freeMatrix(float**& matrix);

void copy(float* dst, const float* src, std::size_t n);
void copyMatrix(float* const* dst, const float* const* src, std::size_t rows, std::size_t cols);
void zero(float* x, std::size_t n);
void zeroMatrix(float* const* matrix, std::size_t rows, std::size_t cols);
void fill(float* x, std::size_t n, float value);

}  // namespace audizzle
