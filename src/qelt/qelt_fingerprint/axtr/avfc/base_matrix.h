// A dense row-major matrix that someone else owns: one row per frame, one column per value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/avfc/base_vector.h"
#include "qelt/qelt_fingerprint/axtr/avfc/sptl_exception.h"
#include "qelt/qelt_fingerprint/axtr/avfc/type_info.h"

template <avfc::Element T>
class BaseMatrix {
public:
    // The size of a matrix in bytes fits 32 bits.
    static constexpr std::uint32_t kMaxElements =
        std::numeric_limits<std::uint32_t>::max() / sizeof(T);

    BaseMatrix(const BaseMatrix&) = delete;
    BaseMatrix& operator=(const BaseMatrix&) = delete;
    virtual ~BaseMatrix() = default;

    const T* data() const { return data_; }
    std::uint32_t rows() const { return rows_; }
    std::uint32_t cols() const { return cols_; }
    std::uint32_t size() const { return rows_ * cols_; }
    std::span<const T> elements() const { return {data_, size()}; }

    // The row must exist.
    BaseVector<const T> getRow(std::uint32_t row) const {
        return BaseVector<const T>(elements().subspan(row * cols_, cols_));
    }

    // Writes the "MAT" buffer (matrix_buffer.h), zeroes the bytes behind it and returns its length.
    // Only the mode "bin" can be written.
    std::size_t writeMatrixBuffer(std::uint8_t* buffer, std::size_t bufferSize,
                                  std::string_view mode) const;

protected:
    BaseMatrix() = default;
    BaseMatrix(const T* data, std::uint32_t rows, std::uint32_t cols)
        : data_(data), rows_(rows), cols_(cols) {}

    static std::uint32_t checkedSize(std::uint64_t rows, std::uint32_t cols) {
        if (cols != 0 && rows > kMaxElements / cols) {
            throw SPTLException(avfc::kMatrixTooLarge);
        }
        return static_cast<std::uint32_t>(rows * cols);
    }

    const T* data_ = nullptr;
    std::uint32_t rows_ = 0;
    std::uint32_t cols_ = 0;
};

// A view of the caller's data.
template <avfc::Element T>
class WrapMatrix : public BaseMatrix<T> {
public:
    WrapMatrix(const T* data, std::uint32_t rows, std::uint32_t cols)
        : BaseMatrix<T>(data, rows, cols) {
        BaseMatrix<T>::checkedSize(rows, cols);
    }
};
