/*
 * Allocates float arrays and row-pointer matrices, and copies and fills them with the platform's
 * signal primitives. Both kinds of matrix, the owning class and the raw table, check their size in
 * one place and then aim each row at its part of a single block. The matrix helpers work row by
 * row through the table, so they also accept rows that don't lie next to each other.
 */
#include "qelt/qelt_fingerprint/audizzle/arrays.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "platform/ipp.h"

namespace audizzle {
namespace {

std::size_t elementCount(std::size_t rows, std::size_t cols) {
    // The larger pointer size bounds both the bytes of the block and those of the row table.
    // Counting zero columns as one keeps the number of rows bounded too, since the table is needed
    // even when the block is empty.
    constexpr std::size_t kMaxCount = PTRDIFF_MAX / sizeof(float*);
    if (rows > kMaxCount / std::max<std::size_t>(cols, 1)) {
        throw std::bad_alloc();
    }
    return rows * cols;
}

void pointAtRows(float** table, float* block, std::size_t rows, std::size_t cols) {
    for (std::size_t row = 0; row < rows; ++row) {
        table[row] = block + row * cols;
    }
}

}  // namespace

// The rows point into the block's heap memory, so the block must never be resized after this.
Matrix::Matrix(std::size_t rows, std::size_t cols)
    : cols_(cols), block_(elementCount(rows, cols)), table_(rows) {
    pointAtRows(table_.data(), block_.data(), rows, cols);
}

float* allocArray(std::size_t n) {
    return platform::AlignedAllocator<float>().allocate(n);
}

void freeArray(float*& array) {
    platform::ippsFree(std::exchange(array, nullptr));
}

float** allocMatrix(std::size_t rows, std::size_t cols) {
    const std::size_t count = elementCount(rows, cols);
    // The first entry owns the block, even when there are no rows.
    auto table = std::make_unique<float*[]>(std::max<std::size_t>(rows, 1));
    // If this throws, the unique_ptr frees the table.
    table[0] = allocArray(count);
    pointAtRows(table.get(), table[0], rows, cols);
    return table.release();
}

void freeMatrix(float**& matrix) {
    // The block is freed through the first entry, so a caller must not swap or overwrite that
    // entry.
    if (const std::unique_ptr<float* []> table { std::exchange(matrix, nullptr) }) {
        freeArray(table[0]);
    }
}

void copy(float* dst, const float* src, std::size_t n) {
    platform::ippsCopy_32f({src, n}, {dst, n});
}

void copyMatrix(float* const* dst, const float* const* src, std::size_t rows, std::size_t cols) {
    for (std::size_t row = 0; row < rows; ++row) {
        copy(dst[row], src[row], cols);
    }
}

void zero(float* x, std::size_t n) {
    platform::ippsZero_32f({x, n});
}

void zeroMatrix(float* const* matrix, std::size_t rows, std::size_t cols) {
    for (std::size_t row = 0; row < rows; ++row) {
        zero(matrix[row], cols);
    }
}

void fill(float* x, std::size_t n, float value) {
    platform::ippsSet_32f(value, {x, n});
}

}  // namespace audizzle
