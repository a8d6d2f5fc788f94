/*
 * Writes matrices to the "MAT" byte buffer and reads them back. The header holds the magic, a tag
 * for the element type, a tag for the form and, in the binary form, big-endian row and column
 * counts, with the elements after them. Reading checks magic and form, then hands over to the
 * binary or the text reader, and both compare the counts with the bytes at hand before they resize
 * the matrix. Writing knows only the binary form. The templates are defined here, so other files
 * can link only the element types instantiated at the end.
 */
#include "qelt/qelt_fingerprint/axtr/avfc/matrix_buffer.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "qelt/qelt_fingerprint/axtr/avfc/big_endian.h"
#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"
#include "qelt/qelt_fingerprint/axtr/avfc/heap_matrix.h"
#include "qelt/qelt_fingerprint/axtr/avfc/number_text.h"
#include "qelt/qelt_fingerprint/axtr/avfc/saturate.h"

namespace avfc {
namespace {

constexpr std::size_t kFormOffset = 8;
constexpr std::size_t kRowsOffset = 12;
constexpr std::size_t kColsOffset = 16;
constexpr std::string_view kBinaryForm = "bin\n";
constexpr std::string_view kTextForm = "txt\n";

// A buffer of another type is measured by its own tag, so that a sound one fails for its type and
// not for its length.
template <typename T>
std::size_t storedElementBytes(std::string_view tag) {
    // A 2 by 3 matrix of 16-bit integers read into floats counts 2 bytes per element, so its 12
    // bytes pass the length check and requireConvertible decides about the type.
    if (acceptsTag<std::uint8_t>(tag)) {
        return 1;
    }
    if (acceptsTag<std::int16_t>(tag)) {
        return 2;
    }
    return acceptsTag<std::int32_t>(tag) || acceptsTag<float>(tag) ? 4 : sizeof(T);
}

template <typename T>
std::size_t readBinaryForm(HeapMatrix<T>& matrix, std::span<const std::uint8_t> buffer) {
    const std::string_view tag = asText(buffer.subspan(kMatrixTagOffset, kMatrixTagBytes));
    const auto rows = loadBigEndian<std::uint32_t>(&buffer[kRowsOffset]);
    const auto cols = loadBigEndian<std::uint32_t>(&buffer[kColsOffset]);
    const auto stored = buffer.subspan(kMatrixHeaderBytes);
    // 64 bits keep 65536 by 65536 from wrapping to 0. The first comparison bounds the count by the
    // buffer, so that the multiplication after it can't overflow either.
    const std::uint64_t count = std::uint64_t{rows} * cols;
    if (count > stored.size() || count * storedElementBytes<T>(tag) != stored.size()) {
        throw SPTLException(kWrongLength);
    }
    // Comes before the resize, so a refused type leaves the matrix untouched.
    requireConvertible<T>(tag);
    matrix.resize(rows, cols);
    return kMatrixHeaderBytes + convertElements(matrix.data(), stored.data(), rows, cols, tag);
}

// Removes a field and the delimiter that must follow it from the text.
std::string_view takeField(std::string_view& text, char delimiter) {
    const std::size_t length = text.find(delimiter);
    if (length == std::string_view::npos) {
        throw SPTLException(kBadText);
    }
    const std::string_view field = text.substr(0, length);
    text.remove_prefix(length + 1);
    return field;
}

std::uint32_t parseCount(std::string_view line) {
    // Text that is no number becomes -1 and so fails the same range check as negative and
    // oversized counts.
    const std::int64_t count = parseInteger(line).value_or(-1);
    if (!std::in_range<std::uint32_t>(count)) {
        throw SPTLException(kBadText);
    }
    return static_cast<std::uint32_t>(count);
}

template <typename T>
T parseElement(std::string_view field) {
    const std::optional<float> value = parseReal<float>(field);
    if (!value) {
        throw SPTLException(kBadText);
    }
    // Integer elements are read as reals too, so "1e3" is valid for them.
    if constexpr (std::is_integral_v<T>) {
        return saturate<T>(*value);
    } else {
        return *value;
    }
}

// The row must have at least one element, which readTextForm ensures. The last element gets the
// rest of the line; parseReal stops after the number, so a trailing space or '\r' is ignored.
template <typename T>
void parseRow(std::span<T> row, std::string_view line) {
    for (T& element : row.first(row.size() - 1)) {
        element = parseElement<T>(takeField(line, ' '));
    }
    row.back() = parseElement<T>(line);
}

template <typename T>
std::size_t readTextForm(HeapMatrix<T>& matrix, std::span<const std::uint8_t> buffer) {
    std::string_view text = asText(buffer.subspan(kRowsOffset));
    const std::uint32_t rows = parseCount(takeField(text, '\n'));
    const std::uint32_t cols = parseCount(takeField(text, '\n'));
    // A digit and a delimiter. This bounds the allocation by the length of the text.
    constexpr std::size_t kMinBytesPerValue = 2;
    // 3 rows of 4 columns need at least 24 characters. Rows without columns are refused, as
    // parseRow can't take an empty row.
    if ((rows != 0 && cols == 0) || std::uint64_t{rows} * cols > text.size() / kMinBytesPerValue) {
        throw SPTLException(kBadText);
    }
    matrix.resize(rows, cols);
    for (std::uint32_t row = 0; row < rows; ++row) {
        parseRow<T>({matrix.data() + row * cols, cols}, takeField(text, '\n'));
    }
    // Bytes after the last row are not counted and are no error, unlike in the binary form.
    return buffer.size() - text.size();
}

template <typename T>
void storeElements(std::uint8_t* stored, std::span<const T> elements) {
    for (const T element : elements) {
        storeBigEndian(stored, element);
        stored += sizeof(T);
    }
}

}  // namespace
}  // namespace avfc

using namespace avfc;

template <Element T>
std::size_t BaseMatrix<T>::writeMatrixBuffer(std::uint8_t* buffer, std::size_t bufferSize,
                                             std::string_view mode) const {
    const std::size_t length = matrixBufferSize<T>(size());
    if (bufferSize < length) {
        throw SPTLException(kBufferTooSmall);
    }
    if (buffer == nullptr) {
        throw SPTLException(kNullBuffer);
    }
    std::fill_n(buffer, kFormOffset, 0);
    *std::ranges::copy(kMatrixMagic, buffer).out = '\n';
    std::ranges::copy(kTypeTag<T>, buffer + kMatrixTagOffset);
    // A refused mode still changes the buffer: the magic and the type tag stay in it and the rest
    // becomes 0.
    if (!mode.starts_with("bin")) {
        std::fill(buffer + kFormOffset, buffer + bufferSize, 0);
        throw SPTLException(mode.starts_with("txt") ? kNoTextWriter : kUnknownMode);
    }
    std::ranges::copy(kBinaryForm, buffer + kFormOffset);
    storeBigEndian(buffer + kRowsOffset, rows_);
    storeBigEndian(buffer + kColsOffset, cols_);
    storeElements(buffer + kMatrixHeaderBytes, elements());
    // The tail is cleared, but the reader refuses a binary buffer with bytes beyond the elements,
    // so a caller has to pass on just the returned length.
    std::fill(buffer + length, buffer + bufferSize, 0);
    return length;
}

template <Element T>
std::size_t HeapMatrix<T>::readMatrixBuffer(std::span<const std::uint8_t> buffer) {
    if (buffer.size() < kMatrixHeaderBytes) {
        throw SPTLException(kNoMatrix);
    }
    if (!asText(buffer).starts_with(kMatrixMagic)) {
        throw SPTLException(kWrongMagic);
    }
    const std::string_view form = asText(buffer.subspan(kFormOffset));
    if (form.starts_with(kTextForm)) {
        return readTextForm(*this, buffer);
    }
    if (form.starts_with(kBinaryForm)) {
        return readBinaryForm(*this, buffer);
    }
    throw SPTLException(kUnknownForm);
}

template class BaseMatrix<std::uint8_t>;
template class BaseMatrix<std::int16_t>;
template class BaseMatrix<std::uint16_t>;
template class BaseMatrix<std::int32_t>;
template class BaseMatrix<std::uint32_t>;
template class BaseMatrix<float>;

template class HeapMatrix<std::uint8_t>;
template class HeapMatrix<std::int16_t>;
template class HeapMatrix<std::uint16_t>;
template class HeapMatrix<std::int32_t>;
template class HeapMatrix<std::uint32_t>;
template class HeapMatrix<float>;
