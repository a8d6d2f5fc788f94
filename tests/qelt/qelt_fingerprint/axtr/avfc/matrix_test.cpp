/*
 * Checks how HeapMatrix grows, cuts and copies its rows, and which stored buffers it writes,
 * accepts or refuses. Contents are compared as flat row-by-row lists, so a wrong shape shows only
 * through element order, counts or later operations. Buffers are put together by hand; read takes
 * those that must be accepted and readFailure those that must be refused. Failures are compared by
 * their text, which also fixes which check wins when a call breaks several rules.
 */
#include <gmock/gmock.h>

#include <limits>

#include "helpers.h"

namespace test {
namespace {

using testing::ElementsAre;

// The matrix starts out holding 7, so that a refused read can be seen to leave earlier contents
// alone.
template <typename T>
std::string readFailure(const std::string& buffer) {
    HeapMatrix<T> matrix;
    appendValues<T>(matrix, 1, {7});
    std::string failure = failureOf([&] { matrix.readMatrixBuffer(exactCopy(buffer)); });
    // Only binary buffers carry that promise here; after a refused text buffer the contents are
    // left unchecked.
    if (buffer.find("txt\n") == std::string::npos) {
        EXPECT_THAT(valuesOf(matrix), ElementsAre(7)) << failure;
    }
    return failure;
}

template <typename T>
std::vector<T> read(const std::string& buffer) {
    // The returned count has to cover the whole buffer, header included.
    HeapMatrix<T> matrix;
    EXPECT_EQ(matrix.readMatrixBuffer(exactCopy(buffer)), buffer.size());
    return valuesOf(matrix);
}

std::string textMatrix(const std::string& lines) {
    return "MAT\n????txt\n" + lines;
}

TEST(HeapMatrix, AppendsRowsWithExactCapacityAlsoFromItself) {
    HeapMatrix<int> matrix;
    appendValues(matrix, 2, {1, 2});
    appendValues(matrix, 2, {});
    appendValues(matrix, 2, {3, 4});
    // The source is the very storage that growth replaces, so the old elements must stay readable
    // until they are copied.
    matrix.appendRows(matrix);
    // This view points at 3, 4 inside the matrix itself. The capacity of 10 then equals 2 + 0 + 2
    // + 4 + 2 elements, with nothing spare.
    matrix.appendRows(WrapMatrix<int>(matrix.data() + 2, 1, 2));
    EXPECT_THAT(valuesOf(matrix), ElementsAre(1, 2, 3, 4, 1, 2, 3, 4, 3, 4));
    EXPECT_EQ(matrix.capacity(), 10U);
}

TEST(HeapMatrix, RowsWithoutColumnsDoNotSurviveAnAppend) {
    HeapMatrix<int> matrix;
    // If these 1000 empty rows were counted, the append would have to make up 2000 elements for
    // them.
    matrix.resize(1000, 0);
    appendValues(matrix, 2, {1, 2});
    EXPECT_THAT(valuesOf(matrix), ElementsAre(1, 2));
}

TEST(HeapMatrix, CutsCopiesAndReshapes) {
    HeapMatrix<float> matrix;
    appendValues<float>(matrix, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    HeapMatrix<float> block;
    block.copyBlock(matrix, 1, 2, 1, 2);
    EXPECT_THAT(valuesOf(block), ElementsAre(5, 6, 8, 9));

    matrix.dropLeadingRows(1);
    matrix.getRow(1).assign(matrix.getRow(0));
    // Resizing keeps the flat sequence, not the columns: 4 5 6 / 4 5 6 becomes 4 5 / 6 4. The
    // capacity stays at the original 9.
    matrix.resize(2, 2);
    EXPECT_THAT(valuesOf(matrix), ElementsAre(4, 5, 6, 4));
    EXPECT_EQ(matrix.capacity(), 9U);

    // The second call assigns the matrix to itself, which must not lose the elements just copied.
    matrix.assign(block).assign(matrix);
    EXPECT_THAT(valuesOf(matrix), ElementsAre(5, 6, 8, 9));
    EXPECT_EQ(matrix.capacity(), 4U);
}

TEST(HeapMatrix, ARefusedOperationChangesNothing) {
    HeapMatrix<float> matrix;
    EXPECT_EQ(failureOf([&] { matrix.appendRows(matrix); }), "column size is 0");
    appendValues<float>(matrix, 2, {1, 2});
    EXPECT_EQ(failureOf([&] { appendValues<float>(matrix, 1, {3}); }), "different column sizes");
    EXPECT_EQ(failureOf([&] { matrix.dropLeadingRows(2); }), "excerpt is too long");
    EXPECT_EQ(failureOf([&] { matrix.getRow(0).assign({}); }), "unequal vector size");
    // 2^15 by 2^15 is 2^30 floats, or 2^32 bytes, one more than 32 bits can count.
    EXPECT_EQ(failureOf([&] { matrix.resize(1 << 15, 1 << 15); }), "matrix is too large");
    // One row plus 0xffffffff is 2^32, which would wrap to 0 rows in 32 bits.
    EXPECT_EQ(failureOf([&] { matrix.addRows(0xffffffff); }), "matrix is too large");
    EXPECT_THAT(valuesOf(matrix), ElementsAre(1, 2));
}

TEST(MatrixBuffer, IsWrittenBigEndianWithTheRestOfTheBufferZeroed) {
    const float values[] = {1.0F, -2.0F};
    const WrapMatrix<float> matrix(values, 1, 2);
    // The fill of 0xee makes the clearing visible: 12 bytes of tags, 8 of dimensions and 8 of
    // elements make 28, and the last two must turn to 0.
    std::vector<std::uint8_t> buffer(30, 0xee);
    EXPECT_EQ(matrix.writeMatrixBuffer(buffer.data(), buffer.size(), "bin"), 28U);
    EXPECT_THAT(buffer,
                ElementsAre(0x4D, 0x41, 0x54, 0x0A, 0x66, 0x6C, 0x74, 0, 0x62, 0x69, 0x6E, 0x0A, 0,
                            0, 0, 1, 0, 0, 0, 2, 0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0, 0, 0));

    const auto failure = [&](std::uint8_t* to, std::size_t size, const char* mode) {
        return failureOf([&] { matrix.writeMatrixBuffer(to, size, mode); });
    };
    // Each call that breaks two rules shows the order of the checks: size before pointer, pointer
    // before mode.
    EXPECT_EQ(failure(nullptr, 27, "bin"), "buffer too small");
    EXPECT_EQ(failure(nullptr, 28, "txt"), "invalid buffer pointer");
    EXPECT_EQ(failure(buffer.data(), 28, "xml"), "unhandled mode (neither txt nor bin)");
    EXPECT_EQ(failure(buffer.data(), 28, "txt"),
              "Not implemented: Write matrix in txt-format into buffer");
}

// The sign is not converted: 0xfffe stored as usht reads as -2 in an int16. Nine rows of no
// columns are valid and give no elements.
TEST(MatrixBuffer, TakesKindredTagsWithTheBitsUnchanged) {
    EXPECT_THAT(read<std::int16_t>(binaryMatrix("usht", 1, 1, u16(0xfffe))), ElementsAre(-2));
    EXPECT_THAT(read<std::uint32_t>(binaryMatrix("int", 1, 1, u32(0xfffffffe))),
                ElementsAre(0xfffffffe));
    EXPECT_THAT(read<std::uint8_t>(binaryMatrix("char", 1, 1, "\xfe")), ElementsAre(0xfe));
    EXPECT_THAT(read<float>(binaryMatrix("fil", 1, 1, f32(1.5F))), ElementsAre(1.5F));
    EXPECT_THAT(read<float>(binaryMatrix("flt", 9, 0, "")), ElementsAre());
}

TEST(MatrixBuffer, ReadsTheTextFormWhateverItsTag) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    EXPECT_THAT(read<int>(textMatrix("2\n2\n1 2\n3 4\n")), ElementsAre(1, 2, 3, 4));
    // Integers drop the fraction, stop at the limits of their type and take nan as 0.
    EXPECT_THAT(read<std::int16_t>(textMatrix("1\n4\n-2.9 1e9 -inf nan\n")),
                ElementsAre(-2, 32767, -32768, 0));
    // Floats may have a bare leading point or be hexadecimal: -0x1.8p1 is -1.5 * 2. Too large
    // gives infinity, too small gives 0, and a carriage return before the newline is accepted.
    EXPECT_THAT(read<float>(textMatrix("2\n3\n+.5 -0x1.8p1 1E2\n1e99 -1000e97 1000e-99\r\n")),
                ElementsAre(0.5F, -3, 100, kInfinity, -kInfinity, 0));
}

TEST(MatrixBuffer, RefusesBadBuffers) {
    const std::string good = binaryMatrix("flt", 1, 1, f32(1));
    const std::string badText = "file format mismatch (matrix data)";
    // The binary header is 20 bytes, so 19 hold no matrix, and the body must fit exactly. 2^16 by
    // 2^16 elements would wrap to 0 in 32 bits, and 2^62 floats to 0 bytes in 64, so an empty body
    // would seem to match. In text, a row may not borrow values from the next line, and 4294967297
    // must not wrap to 1.
    const std::pair<std::string, std::string> cases[] = {
        {good.substr(0, 19), "no matrix in buffer"},
        {std::string(good).replace(0, 3, "RAT"), "file is not an SPTL matrix"},
        {std::string(good).replace(8, 3, "hex"), "unhandled matrix data format"},
        {good + "x", "too few elements in buffer"},
        {good.substr(0, 23), "too few elements in buffer"},
        {binaryMatrix("flt", 1 << 16, 1 << 16, ""), "too few elements in buffer"},
        {binaryMatrix("flt", 1U << 31, 1U << 31, ""), "too few elements in buffer"},
        {binaryMatrix("int", 1, 1, u32(1)), "unsupported type conversion"},
        {binaryMatrix("uchr", 1, 2, "ab"), "unsupported type conversion"},
        {textMatrix("2\n2\n1 2\n3 444"), badText},
        {textMatrix("2\n2\n111\n3 4\n5 6\n"), badText},
        {textMatrix("1\n2\n1 --2\n"), badText},
        {textMatrix("30000\n30000\n1 2\n"), badText},
        {textMatrix("4294967297\n1\n1\n"), badText},
        {textMatrix("4000000000\n0\n"), badText},
    };
    for (const auto& [buffer, message] : cases) {
        EXPECT_EQ(readFailure<float>(buffer), message) << testing::PrintToString(buffer);
    }
}

}  // namespace
}  // namespace test
