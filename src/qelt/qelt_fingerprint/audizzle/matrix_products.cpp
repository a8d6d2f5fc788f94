/*
 * Multiplies matrices by vectors, one dot product per row. The sparse form first trims each row to
 * the span between its first and last significant weights and packs the spans into one array,
 * which multiply() then walks in row order.
 */
#include "qelt/qelt_fingerprint/audizzle/matrix_products.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"

namespace audizzle {
namespace {

bool counts(float weight) {
    return std::abs(weight) >= std::numeric_limits<float>::min();
}

}  // namespace

SparseMatrixMultiplier::SparseMatrixMultiplier(const float* const* kernel, std::size_t rows,
                                               std::size_t cols) {
    setKernel(kernel, rows, cols);
}

void SparseMatrixMultiplier::setKernel(const float* const* kernel, std::size_t rows,
                                       std::size_t cols) {
    std::vector<Row> ranges(rows);
    Array weights;
    for (std::size_t row = 0; row < rows; ++row) {
        const float* end = kernel[row] + cols;
        const float* first = std::find_if(kernel[row], end, counts);
        // Only the ends are trimmed: {0, 0.5, 0, 0.25, 0} gives first column 1 and length 3, inner
        // zero included. In a row of zeros first is already end, so the loop never reads before
        // the row.
        while (end != first && !counts(end[-1])) {
            --end;
        }
        ranges[row] = {static_cast<std::size_t>(first - kernel[row]),
                       static_cast<std::size_t>(end - first)};
        weights.insert(weights.end(), first, end);
    }
    // The kernel is built in locals, so an allocation that fails above leaves the former one
    // whole.
    rows_ = std::move(ranges);
    weights_ = std::move(weights);
}

void SparseMatrixMultiplier::multiply(float* out, const float* in) const {
    if (!rows_) {
        throw ObjectStateError("No kernel set");
    }
    const float* weights = weights_.data();
    for (const Row& row : *rows_) {
        *out++ = dotProduct(weights, in + row.firstColumn, row.length);
        // Row offsets are not stored, so the rows must be visited in the order they were packed.
        weights += row.length;
    }
}

void multiplyMatrixVector(float* out, const float* const* m, std::size_t rows, std::size_t cols,
                          const float* in, std::size_t inLength) {
    // Each result is written before later rows read the input again, so the two arrays must
    // differ.
    if (out == in) {
        throw InvalidArgument("Cannont perform in-place matrix multiplications");
    }
    if (inLength != cols) {
        throw DomainError("Invalid matrix/vector dimension for multiplication");
    }
    for (std::size_t row = 0; row < rows; ++row) {
        out[row] = dotProduct(m[row], in, cols);
    }
}

}  // namespace audizzle
