// Several quantisers side by side, each over its own run of a row's columns.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/avfc/base_vector.h"
#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"
#include "qelt/qelt_fingerprint/axtr/avfc/quantizers.h"

template <std::same_as<float> T>
class CQuantModule {
public:
    explicit CQuantModule(std::uint32_t totalCols) : totalCols_(totalCols) {}

    std::uint32_t totalCols() const { return totalCols_; }
    std::uint32_t coveredCols() const { return coveredCols_; }
    std::uint32_t quantizerCount() const { return static_cast<std::uint32_t>(quantizers_.size()); }
    const CQuant& quantizer(std::uint32_t index) const { return *quantizers_[index]; }
    avfc::QuantizerKind getQuantizerKind(std::uint32_t index) const {
        return quantizer(index).kind();
    }

    // Gives the next columns to a quantiser and returns the number of quantisers. Only a stored
    // block can ask for more columns than a row has, so that is a format error.
    std::uint32_t addQuantizer(std::unique_ptr<CQuant> quantizer, std::uint32_t cols) {
        if (cols > totalCols_ - coveredCols_) {
            avfc::throwFormatError();
        }
        const Run run{quantizer.get(), coveredCols_, cols};
        quantizers_.push_back(std::move(quantizer));
        if (cols != 0) {
            runs_.push_back(run);
        }
        coveredCols_ += cols;
        return quantizerCount();
    }

    // Both take a row of totalCols values. The result lasts until the next call, and is 0 in the
    // columns that no quantiser covers.
    const BaseVector<std::uint8_t>& quantizeRow(std::span<const T> row) {
        return convertRow(byteRow_, row, &CQuant::quantize);
    }
    const BaseVector<T>& dequantizeRow(std::span<const std::uint8_t> row) {
        return convertRow(floatRow_, row, &CQuant::dequantize);
    }

private:
    struct Run {
        const CQuant* quantizer;
        std::uint32_t firstCol;
        std::uint32_t cols;
    };

    template <typename Out, typename In, typename Conversion>
    const BaseVector<Out>& convertRow(HeapVector<Out>& result, std::span<const In> row,
                                      Conversion convert) {
        result.resize(totalCols_);
        for (const Run& run : runs_) {
            (run.quantizer->*convert)(std::span<Out>(result).subspan(run.firstCol, run.cols),
                                      row.subspan(run.firstCol, run.cols));
        }
        return result;
    }

    std::uint32_t totalCols_;
    std::uint32_t coveredCols_ = 0;
    std::vector<std::unique_ptr<CQuant>> quantizers_;
    // Leaves out the quantisers without columns.
    std::vector<Run> runs_;
    HeapVector<std::uint8_t> byteRow_;
    HeapVector<T> floatRow_;
};
