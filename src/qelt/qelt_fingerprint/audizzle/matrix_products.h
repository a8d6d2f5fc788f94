// A matrix times a vector: dense, or over only the part of each row that is not zero.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"

namespace audizzle {

class SparseMatrixMultiplier {
public:
    SparseMatrixMultiplier() = default;
    SparseMatrixMultiplier(const float* const* kernel, std::size_t rows, std::size_t cols);
    SparseMatrixMultiplier(SparseMatrixMultiplier&&) noexcept = default;
    SparseMatrixMultiplier& operator=(SparseMatrixMultiplier&&) noexcept = default;
    virtual ~SparseMatrixMultiplier() = default;

    // Copies each row without the zeros and denormals at its ends.
    void setKernel(const float* const* kernel, std::size_t rows, std::size_t cols);

    // From `cols` values to `rows`. An ObjectStateError if there is no kernel.
    void multiply(float* out, const float* in) const;

private:
    struct Row {
        std::size_t firstColumn;
        std::size_t length;
    };

    std::optional<std::vector<Row>> rows_;
    Array weights_;  // of all rows, one after the other
};

// An InvalidArgument if out is in, and a DomainError unless inLength is cols.
void multiplyMatrixVector(float* out, const float* const* m, std::size_t rows, std::size_t cols,
                          const float* in, std::size_t inLength);

}  // namespace audizzle
