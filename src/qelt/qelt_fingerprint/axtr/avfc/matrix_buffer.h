// The layout of the "MAT" buffer (docs/formats/auid.md), which BaseMatrix::writeMatrixBuffer writes
// and HeapMatrix::readMatrixBuffer reads.
#pragma once

#include <cstddef>
#include <string_view>

namespace avfc {

constexpr std::string_view kMatrixMagic = "MAT";
constexpr std::size_t kMatrixTagOffset = 4;
constexpr std::size_t kMatrixTagBytes = 4;
constexpr std::size_t kMatrixHeaderBytes = 20;

// The length of the binary form.
template <typename T>
constexpr std::size_t matrixBufferSize(std::size_t elements) {
    return kMatrixHeaderBytes + elements * sizeof(T);
}

}  // namespace avfc
