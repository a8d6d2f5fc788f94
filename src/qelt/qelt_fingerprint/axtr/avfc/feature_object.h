// The feature object of one element type. Its operations are described in feature_object_base.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "qelt/qelt_fingerprint/axtr/avfc/heap_matrix.h"
#include "qelt/qelt_fingerprint/axtr/avfc/matrix_buffer.h"
#include "qelt/qelt_fingerprint/axtr/avfc/saturate.h"
#include "qelt/qelt_fingerprint/axtr/avfc/untyped_feature_object.h"

// Adds the typed matrix to the untyped base and does the work that depends on T. Code that holds
// only a base reference must find the right T by a cast before it can reach matrix().
template <avfc::Element T>
class CFeatureObject final : public avfc::UntypedFeatureObject {
public:
    CFeatureObject() = default;
    CFeatureObject(std::string name, std::uint16_t id)
        : UntypedFeatureObject(std::move(name), id) {}

    // Without copyData the new object takes over the base part only and its matrix stays empty.
    CFeatureObject(const CFeatureObject& source, bool copyData) : UntypedFeatureObject(source) {
        if (copyData) {
            matrix_.assign(source.matrix_);
        }
    }

    // Takes full-width rows; the base turns the times into a row range. A source without frames
    // gives an empty matrix.
    CFeatureObject(const CFeatureObject& source, std::uint32_t skipMs, std::uint32_t durationMs)
        : UntypedFeatureObject(source) {
        if (!source.isEmpty()) {
            const RowRange rows = source.excerptRows(skipMs, durationMs);
            matrix_.copyBlock(source.matrix_, rows.first, rows.count, 0, source.matrix_.cols());
        }
    }

    HeapMatrix<T>& matrix() { return matrix_; }
    const HeapMatrix<T>& matrix() const { return matrix_; }

    MatrixInfo getMatrixInfo() const override {
        // Hands out the address of the live elements, not a copy, so it must not be used after the
        // matrix changes or is released.
        return {avfc::kTypeTag<T>, matrix_.rows(), matrix_.cols(), matrix_.data()};
    }

    std::unique_ptr<CFeatureObjectBase> createExcerpt(std::uint32_t skipMs,
                                                      std::uint32_t durationMs) const override {
        // Two zeros mean the whole feature, which is copied without converting times to rows.
        if (skipMs == 0 && durationMs == 0) {
            return std::make_unique<CFeatureObject>(*this, true);
        }
        return std::make_unique<CFeatureObject>(*this, skipMs, durationMs);
    }

    // Drops rows from the front. At 20 ms per row, 100 ms means 5 rows. The result is the time of
    // a whole number of rows, so it can differ from ms.
    std::uint32_t truncate(std::uint32_t ms) override {
        // Without a row duration the division below has no meaning, so nothing is dropped.
        if (getMsPerRow() == 0) {
            return 0;
        }
        const auto rows = avfc::saturate<std::uint32_t>(static_cast<float>(ms) / getMsPerRow());
        matrix_.dropLeadingRows(rows);
        return avfc::saturate<std::uint32_t>(static_cast<float>(rows) * getMsPerRow() + 0.5);
    }

    // The class is final, so the cast succeeds only for the same T. Durations must be exactly
    // equal, and column counts aren't compared here.
    bool isCompatible(const CFeatureObjectBase& other) const {
        return dynamic_cast<const CFeatureObject*>(&other) != nullptr &&
               other.getMsPerRow() == getMsPerRow();
    }

    std::uint32_t append(const CFeatureObjectBase& other) override {
        if (!isCompatible(other)) {
            throw FeatureObjException("different settings, cannot append feature object");
        }
        // The unchecked cast relies on isCompatible() having proved the type just above.
        matrix_.appendRows(static_cast<const CFeatureObject&>(other).matrix_);
        return matrix_.rows();
    }

    std::uint32_t reserveRows(std::uint32_t count) override {
        const std::uint32_t rows = matrix_.rows();
        const std::uint32_t cols = matrix_.cols();
        // Without columns a row has no size, and the division at the end would be by zero.
        if (cols == 0) {
            return 0;
        }
        // Growing and then shrinking back leaves the row count as it was but keeps the larger
        // block. The result counts all rows that fit, used ones included: 1200 elements at 12
        // columns are 100 rows.
        matrix_.addRows(count);
        matrix_.resize(rows, cols);
        return matrix_.capacity() / cols;
    }

    int releaseMatrix() override {
        matrix_.release();
        return 0;
    }

private:
    void writeMatrixPart(avfc::ByteWriter& out) override {
        if constexpr (std::is_same_v<T, float>) {
            // Only float features can be stored quantised; other types always write their elements
            // as they are.
            if (activeQuantizer() != nullptr) {
                writeQuantized(matrix_, out);
                return;
            }
        }
        // A counting writer returns an empty span but still adds the size, so measuring and
        // writing share this path.
        if (const auto buffer = out.claim(avfc::matrixBufferSize<T>(matrix_.size()));
            !buffer.empty()) {
            matrix_.writeMatrixBuffer(buffer.data(), buffer.size(), "bin");
        }
    }

    std::size_t readMatrixPart(std::span<const std::uint8_t> buffer) override {
        const std::string_view tag = storedTypeTag(buffer);
        if constexpr (std::is_same_v<T, float>) {
            // A float feature also accepts bytes, which are its quantised form. This must come
            // before the comparison below, which expects the tag of T itself.
            if (tag == avfc::kTypeTag<std::uint8_t>) {
                return readQuantized(matrix_, buffer);
            }
        }
        // Stricter than the matrix, which would take the other signedness too.
        constexpr std::size_t kComparedCharacters = 3;
        // A tag shorter than the compared prefix fails as well.
        if (!tag.starts_with(avfc::kTypeTag<T>.substr(0, kComparedCharacters))) {
            throw FeatureObjException("feature type mismatch");
        }
        return matrix_.readMatrixBuffer(buffer);
    }

    HeapMatrix<T> matrix_;
};
