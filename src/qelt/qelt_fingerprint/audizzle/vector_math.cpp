/*
 * Does arithmetic, clipping, shifting and convolution on whole float arrays, mostly in place. Much
 * of it is handed to IPP, and multiply and divide turn a bad status into an IPPError. Some
 * functions build on others here: sumRows on add, scaleMatrix and normalizeMax on scale. shift and
 * rotate read the sign of k alike, positive meaning towards higher indices.
 */
#include "qelt/qelt_fingerprint/audizzle/vector_math.h"

#include <algorithm>
#include <cmath>

#include "platform/elementary.h"
#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/audizzle/arrays.h"
#include "qelt/qelt_fingerprint/audizzle/exceptions.h"
#include "qelt/qelt_fingerprint/audizzle/statistics.h"

namespace audizzle {
namespace {

template <typename Function>
void transformInPlace(float* x, std::size_t n, Function function) {
    std::transform(x, x + n, x, function);
}

// The size of a signed distance, which must be below n; for n = 0 even k = 0 throws.
std::size_t placesToMove(std::size_t n, std::ptrdiff_t k) {
    const auto bits = static_cast<std::size_t>(k);
    // Negated as unsigned, because -k would overflow for the lowest ptrdiff_t. For k = -2 the
    // wrapped value subtracted from 0 is 2.
    const std::size_t places = k < 0 ? 0 - bits : bits;
    if (places >= n) {
        throw RangeError("Cannot shift samples beyond end of sample array");
    }
    return places;
}

}  // namespace

void add(float* srcDst, const float* src, std::size_t n) {
    platform::ippsAdd_32f_I({src, n}, {srcDst, n});
}

void subtract(float* srcDst, const float* src, std::size_t n) {
    platform::ippsSub_32f_I({src, n}, {srcDst, n});
}

void multiply(float* srcDst, const float* src, std::size_t n) {
    const platform::IppStatus status = platform::ippsMul_32f_I({src, n}, {srcDst, n});
    if (status != platform::kIppOk) {
        throw IPPError("error while multiplying vector", status);
    }
}

void product(float* dst, const float* a, const float* b, std::size_t n) {
    platform::ippsMul_32f({a, n}, {b, n}, {dst, n});
}

void divide(float* out, const float* num, const float* den, std::size_t n) {
    // IPP takes the divisor first. Zeros in den only raise a warning status, which is accepted, so
    // a quotient may be infinite or not a number.
    const platform::IppStatus status = platform::ippsDiv_32f({den, n}, {num, n}, {out, n});
    if (status != platform::kIppOk && status != platform::kIppDividedByZero) {
        throw IPPError("error while dividing vector", status);
    }
}

void scale(float* x, std::size_t n, float factor) {
    platform::ippsMulC_32f_I(factor, {x, n});
}

void scaleMatrix(float* const* matrix, std::size_t rows, std::size_t cols, float factor) {
    for (std::size_t row = 0; row < rows; ++row) {
        scale(matrix[row], cols, factor);
    }
}

// Scales by the largest signed value, not the largest magnitude: {-4, 2} with target 1 becomes
// {-2, 1}. An empty array throws from max().
void normalizeMax(float* x, std::size_t n, float target) {
    scale(x, n, target / max(x, n));
}

void absolute(float* x, std::size_t n) {
    transformInPlace(x, n, [](float value) { return std::abs(value); });
}

void logarithm(float* x, std::size_t n) {
    transformInPlace(x, n, [](float value) { return platform::log(value); });
}

void power(float* x, std::size_t n, float exponent) {
    // The root is exactly rounded, and many times faster than the general power.
    if (exponent == 0.5F) {
        transformInPlace(x, n, [](float value) { return std::sqrt(value); });
    } else {
        transformInPlace(x, n, [exponent](float value) { return platform::pow(value, exponent); });
    }
}

void halfWaveRectify(float* x, std::size_t n) {
    clipBelow(x, n, 0);
}

void clipBelow(float* x, std::size_t n, float level) {
    platform::ippsThreshold_LT_32f_I({x, n}, level);
}

void clipAbove(float* x, std::size_t n, float level) {
    platform::ippsThreshold_GT_32f_I({x, n}, level);
}

void difference(float* x, std::size_t n) {
    if (n == 0) {
        return;
    }
    // Going upwards, x[i + 1] is still the original when it is read. {5, 3, 4} becomes {2, -1, 0}.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        x[i] -= x[i + 1];
    }
    x[n - 1] = 0;
}

void shift(float* x, std::size_t n, std::ptrdiff_t k) {
    // Checked before the early return, so a distance out of range throws even for a null array.
    const std::size_t places = placesToMove(n, k);
    if (k == 0 || x == nullptr) {
        return;
    }
    // {1, 2, 3, 4} becomes {0, 1, 2, 3} for k = 1 and {2, 3, 4, 0} for k = -1. The zeros must come
    // after the move, which still reads the places they fill.
    const std::size_t kept = n - places;
    if (k > 0) {
        platform::ippsMove_32f({x, kept}, {x + places, kept});
        zero(x, places);
    } else {
        platform::ippsMove_32f({x + places, kept}, {x, kept});
        zero(x + kept, places);
    }
}

void rotate(float* x, std::size_t n, std::ptrdiff_t k) {
    // Unlike shift, this returns before the range check, so an empty or null array passes with any
    // k.
    if (k == 0 || n == 0 || x == nullptr) {
        return;
    }
    const std::size_t places = placesToMove(n, k);
    // The middle argument is the element that becomes the first: {1, 2, 3, 4} becomes {4, 1, 2, 3}
    // for k = 1 and {2, 3, 4, 1} for k = -1.
    std::rotate(x, x + (k > 0 ? n - places : places), x + n);
}

void sumRows(float* out, const float* const* rows, std::size_t numRows, std::size_t n) {
    // Clears the old contents, so out must not be one of the rows. With no rows the result is all
    // zeros.
    zero(out, n);
    for (std::size_t row = 0; row < numRows; ++row) {
        add(out, rows[row], n);
    }
}

void convolve(float* out, const float* a, std::size_t na, const float* b, std::size_t nb) {
    // The full convolution has na + nb - 1 values, 4 for lengths 3 and 2. If either input is
    // empty, out stays untouched; for two empty ones that length would wrap.
    if (na != 0 && nb != 0) {
        platform::ippsConv_32f({a, na}, {b, nb}, {out, na + nb - 1});
    }
}

void autocorrelate(float* out, const float* in, std::size_t n) {
    // Gives lags 0 to n - 1 without normalization: {1, 2, 3} yields {14, 8, 3}.
    platform::ippsAutoCorr_32f({in, n}, {out, n});
}

}  // namespace audizzle
