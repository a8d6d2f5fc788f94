// The exception of the vectors and matrices, and every failure that it reports.
#pragma once

#include <cstdint>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/avfc/exceptions.h"

namespace avfc {

// The file and the line are a fixed label for diagnostics. They don't follow edits of the source.
struct MatrixFailure {
    // Each message in the list below is a string literal, so the pointer remains valid for the
    // whole run.
    const char* message;
    // Only a view, so the characters have to outlive each exception that carries it. The labels
    // below refer to string literals, which they do.
    std::string_view file;
    std::uint32_t line;
};

constexpr std::string_view kBaseVectorFile = "qelt/qelt_fingerprint/axtr/avfc/base_vector.h";
constexpr std::string_view kBaseMatrixFile = "qelt/qelt_fingerprint/axtr/avfc/base_matrix.h";
constexpr std::string_view kHeapMatrixFile = "qelt/qelt_fingerprint/axtr/avfc/heap_matrix.h";
// requireConvertible() pairs this label with a line that tells the element types apart: 200 for
// float, and for integers 219 with one byte, 260 with two and 237 with four.
constexpr std::string_view kTypeInfoFile = "qelt/qelt_fingerprint/axtr/avfc/type_info.h";

constexpr MatrixFailure kUnequalVectorSize{"unequal vector size", kBaseVectorFile, 393};

constexpr MatrixFailure kMatrixTooLarge{"matrix is too large", kBaseMatrixFile, 0};
constexpr MatrixFailure kBufferTooSmall{"buffer too small", kBaseMatrixFile, 702};
constexpr MatrixFailure kNullBuffer{"invalid buffer pointer", kBaseMatrixFile, 703};
constexpr MatrixFailure kUnknownMode{"unhandled mode (neither txt nor bin)", kBaseMatrixFile, 774};
constexpr MatrixFailure kNoTextWriter{"Not implemented: Write matrix in txt-format into buffer", "",
                                      0};

constexpr MatrixFailure kNoColumns{"column size is 0", kHeapMatrixFile, 224};
constexpr MatrixFailure kDifferentColumns{"different column sizes", kHeapMatrixFile, 244};
constexpr MatrixFailure kNoMatrix{"no matrix in buffer", kHeapMatrixFile, 514};
constexpr MatrixFailure kWrongMagic{"file is not an SPTL matrix", kHeapMatrixFile, 518};
constexpr MatrixFailure kBadText{"file format mismatch (matrix data)", kHeapMatrixFile, 557};
constexpr MatrixFailure kWrongLength{"too few elements in buffer", kHeapMatrixFile, 576};
constexpr MatrixFailure kUnknownForm{"unhandled matrix data format", kHeapMatrixFile, 591};
constexpr MatrixFailure kExcerptTooLong{"excerpt is too long", kHeapMatrixFile, 658};

}  // namespace avfc

// The base class takes the message, and this class adds the place that goes with it.
class SPTLException : public avfc::MessageException {
public:
    // The failure may be a temporary, as in requireConvertible(), because file_ views the
    // characters of the label and not the struct.
    explicit SPTLException(const avfc::MatrixFailure& failure)
        : MessageException(failure.message), file_(failure.file), line_(failure.line) {}

    // A view of a literal stays usable after the exception is gone.
    std::string_view file() const { return file_; }
    std::uint32_t line() const { return line_; }

private:
    std::string_view file_;
    std::uint32_t line_;
};
