// Saturating arithmetic on 32-bit integers, kept in 32-bit lanes wherever that is exact.
#pragma once

#include "platform/kernels/reduce.h"
#include "platform/kernels/simd.h"

namespace platform {
namespace {

// A product that wrapped is a multiple of 2^32 away from its value in floats; one that didn't is
// within a rounding error of it.
void multiplySaturated(const std::int32_t* source, std::int32_t* values, std::size_t count) {
    constexpr float kFarOff = 0x1p30F;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t a = source[i];
        const std::int32_t b = values[i];
        const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) *
                                                       static_cast<std::uint32_t>(b));
        const float error =
            static_cast<float>(a) * static_cast<float>(b) - static_cast<float>(wrapped);
        const std::int32_t limit = ((a ^ b) >> 31) ^ INT32_MAX;
        values[i] = __builtin_fabsf(error) > kFarOff ? limit : wrapped;
    }
}

// 2^31 is the only magnitude with its top bit set, and the one to be lowered by 1.
std::int32_t magnitudeOf(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint32_t magnitude = value < 0 ? 0 - bits : bits;
    return static_cast<std::int32_t>(magnitude - (magnitude >> 31));
}

void absolute(std::int32_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = magnitudeOf(values[i]);
    }
}

std::int32_t maxAbsolute(const std::int32_t* values, std::size_t count) {
    return greater(reduce(count, 0, elementsOf(values), kGreater),
                   magnitudeOf(reduce(count, 0, elementsOf(values), kLesser)));
}

// Both shifts are by fewer than 32 places.
void shiftLeft(unsigned places, std::int32_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(values[i]) << places);
    }
}

void shiftRight(unsigned places, std::int32_t* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] >>= places;
    }
}

std::int64_t integerDotProduct(const std::int16_t* a, const std::int32_t* b, std::size_t count) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        total += static_cast<std::uint64_t>(std::int64_t{a[i]} * b[i]);
    }
    return static_cast<std::int64_t>(total);
}

// Where the sum in floats shows that the exact one fits 32 unsigned bits, nothing has wrapped.
void squaredMagnitudes(const std::int32_t* pairs, std::int32_t* power, std::size_t count) {
    constexpr float kSurelySaturated = 0x1.8p31F;
    for (std::size_t i = 0; i < count; ++i) {
        const auto re = static_cast<std::uint32_t>(pairs[2 * i]);
        const auto im = static_cast<std::uint32_t>(pairs[2 * i + 1]);
        const auto roughRe = static_cast<float>(pairs[2 * i]);
        const auto roughIm = static_cast<float>(pairs[2 * i + 1]);
        const auto wrapped = static_cast<std::int32_t>(re * re + im * im);
        const std::int32_t saturated = wrapped < 0 ? INT32_MAX : wrapped;
        power[i] = roughRe * roughRe + roughIm * roughIm > kSurelySaturated ? INT32_MAX : saturated;
    }
}

}  // namespace
}  // namespace platform
