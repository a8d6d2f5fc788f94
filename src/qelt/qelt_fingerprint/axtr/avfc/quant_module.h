// Several quantisers side by side, each over its own run of a row's columns.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/avfc/base_vector.h"
#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"
#include "qelt/qelt_fingerprint/axtr/avfc/heap_matrix.h"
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

    // Takes a row of totalCols values. The result lasts until the next call, and is 0 in the
    // columns that no quantiser covers.
    const BaseVector<std::uint8_t>& quantizeRow(std::span<const T> row) {
        byteRow_.resize(totalCols_);
        for (const Run& run : runs_) {
            run.quantizer->quantize(std::span(byteRow_).subspan(run.firstCol, run.cols),
                                    row.subspan(run.firstCol, run.cols));
        }
        return byteRow_;
    }

    // Gives `values` the shape of `levels`, whose rows have totalCols levels, and fills it. What no
    // quantiser covers, or a failure leaves, is 0.
    void dequantizeRows(const BaseMatrix<std::uint8_t>& levels, HeapMatrix<T>& values) const {
        values.resize(levels.rows(), totalCols_);
        std::fill_n(values.data(), values.size(), T{0});
        std::vector<std::uint8_t> runLevels;
        std::vector<T> runValues;
        const auto convert = [&](const Run& run, std::uint32_t firstRow, std::uint32_t rows) {
            runLevels.resize(std::size_t{rows} * run.cols);
            runValues.resize(runLevels.size());
            for (std::uint32_t row = 0; row < rows; ++row) {
                const std::size_t at = std::size_t{firstRow + row} * totalCols_ + run.firstCol;
                std::copy_n(levels.data() + at, run.cols, runLevels.begin() + row * run.cols);
            }
            run.quantizer->dequantize(runValues, runLevels);
            for (std::uint32_t row = 0; row < rows; ++row) {
                const std::size_t at = std::size_t{firstRow + row} * totalCols_ + run.firstCol;
                std::copy_n(runValues.begin() + row * run.cols, run.cols, values.data() + at);
            }
        };
        for (const Run& run : runs_) {
            const std::uint32_t rowsPerCall = std::max(kValuesPerCall / run.cols, 1U);
            for (std::uint32_t first = 0, rows = 0; first < levels.rows(); first += rows) {
                rows = std::min(rowsPerCall, levels.rows() - first);
                convert(run, first, rows);
            }
        }
    }

private:
    // A call to a quantiser may begin by working out a table of its levels, so it is given as many
    // rows as fill this many values. More would only make the copies of them larger.
    static constexpr std::uint32_t kValuesPerCall = 4096;

    struct Run {
        const CQuant* quantizer;
        std::uint32_t firstCol;
        std::uint32_t cols;
    };

    std::uint32_t totalCols_;
    std::uint32_t coveredCols_ = 0;
    std::vector<std::unique_ptr<CQuant>> quantizers_;
    // Leaves out the quantisers without columns.
    std::vector<Run> runs_;
    HeapVector<std::uint8_t> byteRow_;
};
