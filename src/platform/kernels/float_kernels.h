// Element-wise arithmetic and reductions on floats.
#pragma once

#include "platform/kernels/reduce.h"
#include "platform/kernels/simd.h"

namespace platform {
namespace {

// Like the other loops here, this trusts `count`; the spans are checked by the callers.
void add(const float* source, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] += source[i];
    }
}

void subtract(const float* source, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] -= source[i];
    }
}

void multiply(const float* a, const float* b, float* product, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        product[i] = a[i] * b[i];
    }
}

void scale(float factor, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] *= factor;
    }
}

void subtractConstant(float constant, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] -= constant;
    }
}

// Returns whether a divisor was 0, and -0 counts as well. The flag is gathered without leaving the
// loop, so the quotient is complete either way.
bool divide(const float* divisor, const float* dividend, float* quotient, std::size_t count) {
    unsigned anyZero = 0;
    for (std::size_t i = 0; i < count; ++i) {
        anyZero |= static_cast<unsigned>(divisor[i] == 0);
        quotient[i] = dividend[i] / divisor[i];
    }
    return anyZero != 0;
}

void clipBelow(float level, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Takes the larger of the two, so with a level of 5, 3 becomes 5 and 7 stays.
        values[i] = greater(values[i], level);
    }
}

void clipAbove(float level, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = lesser(values[i], level);
    }
}

// Adds to `values` rather than replacing it. ippsConv_32f builds its result from such calls, each
// one element further on.
void addScaled(float factor, const float* source, float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] += factor * source[i];
    }
}

float sum(const float* values, std::size_t count) {
    return reduce(count, 0.0F, elementsOf(values), kPlus);
}

inline float dotProduct(const float* a, const float* b, std::size_t count) {
    // The number of lanes is a template parameter, so that reduce can ask for products at the
    // width it needs.
    const auto products = [a, b]<std::size_t Lanes>(Width<Lanes>, std::size_t i) {
        return load<Lanes>(a + i) * load<Lanes>(b + i);
    };
    return reduce(count, 0.0F, products, kPlus);
}

// Needs at least one value, since both searches start from values[0]. Starting from 0 would give a
// minimum of 0 for {2, 3}.
void minMax(const float* values, std::size_t count, float& min, float& max) {
    min = reduce(count, values[0], elementsOf(values), kLesser);
    max = reduce(count, values[0], elementsOf(values), kGreater);
}

}  // namespace
}  // namespace platform
