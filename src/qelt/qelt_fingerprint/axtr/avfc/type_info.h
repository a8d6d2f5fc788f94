// The six element types, their tags, and the conversion from their stored form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "qelt/qelt_fingerprint/axtr/avfc/big_endian.h"
#include "qelt/qelt_fingerprint/axtr/avfc/sptl_exception.h"

namespace avfc {

template <typename T>
inline constexpr std::string_view kTypeTag{};
template <>
inline constexpr std::string_view kTypeTag<std::uint8_t> = "uchr";
template <>
inline constexpr std::string_view kTypeTag<std::int16_t> = "shrt";
template <>
inline constexpr std::string_view kTypeTag<std::uint16_t> = "usht";
template <>
inline constexpr std::string_view kTypeTag<std::int32_t> = "int";
template <>
inline constexpr std::string_view kTypeTag<std::uint32_t> = "uint";
template <>
inline constexpr std::string_view kTypeTag<float> = "flt";

template <typename T>
concept Element = !kTypeTag<T>.empty();

// Signedness may differ, in which case the bits are taken as they are.
template <Element T>
constexpr bool acceptsTag(std::string_view storedTag) {
    if constexpr (std::is_same_v<T, float>) {
        return storedTag.starts_with("flt") || storedTag.starts_with("fil");
    } else if constexpr (sizeof(T) == 1) {
        return storedTag.starts_with("uchr") || storedTag.starts_with("char");
    } else {
        return storedTag.starts_with(kTypeTag<std::make_signed_t<T>>) ||
               storedTag.starts_with(kTypeTag<std::make_unsigned_t<T>>);
    }
}

template <Element T>
void requireConvertible(std::string_view storedTag) {
    constexpr std::uint32_t kIntegerLine = sizeof(T) == 1 ? 219 : sizeof(T) == 2 ? 260 : 237;
    constexpr std::uint32_t kLine = std::is_same_v<T, float> ? 200 : kIntegerLine;
    if (!acceptsTag<T>(storedTag)) {
        throw SPTLException({"unsupported type conversion", kTypeInfoFile, kLine});
    }
}

}  // namespace avfc

// Reads rows x cols stored elements and returns the number of bytes that they took.
template <avfc::Element T>
std::size_t convertElements(T* dst, const std::uint8_t* src, std::uint32_t rows, std::uint32_t cols,
                            std::string_view storedTag) {
    avfc::requireConvertible<T>(storedTag);
    const std::size_t count = std::size_t{rows} * cols;
    for (std::size_t i = 0; i < count; ++i) {
        dst[i] = avfc::loadBigEndian<T>(src + i * sizeof(T));
    }
    return count * sizeof(T);
}
