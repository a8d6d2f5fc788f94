// A batch of quantised frames, as the FEX and CHR containers keep it until they are serialised.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace axtr {

static_assert(std::endian::native == std::endian::little,
              "both formats are little-endian wherever they take values as they lie in memory");

class CFeatureChunk {
public:
    // Copies the rows.
    CFeatureChunk(const void* data, std::size_t bytesPerRow, std::size_t rows)
        : cols_(bytesPerRow),
          rows_(rows),
          data_(static_cast<const std::uint8_t*>(data),
                static_cast<const std::uint8_t*>(data) + bytesPerRow * rows) {}

    std::size_t getCols() const { return cols_; }  // bytes
    std::size_t getRows() const { return rows_; }
    std::span<const std::uint8_t> getData() const { return data_; }

private:
    std::size_t cols_;
    std::size_t rows_;
    std::vector<std::uint8_t> data_;
};

}  // namespace axtr
