// Stored bytes written out by hand, and a look at what a call throws. Bytes are held in strings so
// that they can be joined with +.
#pragma once

#include <bit>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/avfc/feature_object.h"

namespace test {

inline std::string bytes(std::initializer_list<std::uint8_t> values) {
    return {values.begin(), values.end()};
}

inline std::string u16(std::uint32_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}

inline std::string u32(std::uint32_t value) {
    return u16(value >> 16) + u16(value);
}

inline std::string f32(float value) {
    return u32(std::bit_cast<std::uint32_t>(value));
}

inline std::string counted(const std::string& text) {
    return static_cast<char>(text.size()) + text;
}

inline std::string binaryMatrix(std::string tag, std::uint32_t rows, std::uint32_t cols,
                                const std::string& elements) {
    tag.resize(4);
    return "MAT\n" + tag + "bin\n" + u32(rows) + u32(cols) + elements;
}

// Without a terminator or spare room behind it, so that ASan sees any read past the end.
inline std::vector<std::uint8_t> exactCopy(const std::string& stored) {
    return {stored.begin(), stored.end()};
}

template <typename T>
std::vector<T> valuesOf(const BaseMatrix<T>& matrix) {
    return {matrix.elements().begin(), matrix.elements().end()};
}

template <typename T>
void appendValues(HeapMatrix<T>& matrix, std::uint32_t cols, const std::vector<T>& values) {
    matrix.appendRows(WrapMatrix<T>(values.data(), values.size() / cols, cols));
}

template <typename Action>
std::string failureOf(Action action) {
    try {
        action();
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (const std::string& text) {
        return text;
    } catch (int code) {
        return std::to_string(code);
    }
    return "no failure";
}

}  // namespace test
