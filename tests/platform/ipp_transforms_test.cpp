/*
 * Tests the float and integer FFTs and the DCT against sums written out from their definitions in
 * double precision. The forward overloads wrap the transform calls; the integer one also goes
 * through every CPU path, while callers of the float one do that themselves where they want it.
 * probes limits the quadratic cost of the reference on long arrays. Further tests cover threads,
 * saturation and refusals.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "on_every_path.h"
#include "platform/ipp.h"

namespace platform {
namespace {

using std::numbers::pi;
using test::onEveryPath;
using test::randomFloats;
using testing::FloatNear;
using testing::Pointwise;
using Floats = std::vector<float>;
using Integers = std::vector<std::int32_t>;

// All indices of a short array, and of a long one both ends, the middle and a scattering.
std::vector<std::size_t> probes(std::size_t n) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < n; ++i) {
        // Testing n <= 256 first also keeps n = 1 from dividing by n / 2 = 0. For n = 512 the
        // second term picks 0 to 3, 252 to 259 and 508 to 511; the third takes every 17th index,
        // an odd step that meets both real and imaginary parts.
        if (n <= 256 || (i + 4) % (n / 2) < 8 || i % (n / 32 + 1) == 0) {
            indices.push_back(i);
        }
    }
    return indices;
}

// One value of the Perm layout, straight from the definition.
template <typename T>
double directPerm(const std::vector<T>& x, std::size_t index) {
    const std::size_t n = x.size();
    // Index 0 is the real part of bin 0 and index 1 that of bin n / 2; after these, 2k and 2k + 1
    // are the real and imaginary parts of bin k. Index 5 is thus the sine sum of bin 2.
    const std::size_t bin = index == 1 ? n / 2 : index / 2;
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Reducing bin * i modulo n leaves the angle the same but small, so it loses no precision
        // on long arrays.
        const double angle = -2 * pi * static_cast<double>(bin * i % n) / static_cast<double>(n);
        total += x[i] * (index > 1 && index % 2 == 1 ? std::sin(angle) : std::cos(angle));
    }
    return total;
}

Floats forward(const Floats& samples, const FloatFft& fft) {
    Floats spectrum(samples.size());
    EXPECT_EQ(ippsFFTFwd_RToPerm_32f(samples, spectrum, fft), kIppOk);
    return spectrum;
}

Integers forward(const Integers& samples, const IntegerFft& fft, unsigned scaleFactor) {
    return onEveryPath([&] {
        Integers spectrum(samples.size());
        std::vector<std::uint8_t> work(ippsFFTGetBufSize_R_32s(fft) + 1);
        // An odd address with exactly the reported size behind it: the transform has to cope with
        // any alignment inside the size it asked for.
        const auto misaligned = std::span(work).subspan(1);
        EXPECT_EQ(ippsFFTFwd_RToPerm_32s_Sfs(samples, spectrum, fft, scaleFactor, misaligned),
                  kIppOk);
        return spectrum;
    });
}

TEST(FloatFft, EveryOrderAgreesWithTheDefinitionAndInvertsInPlace) {
    for (unsigned order = 0; order <= 15; ++order) {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const FloatFftPtr fft = makeFloatFft(order, FftScaling::bothBySqrtN);
        const Floats samples = randomFloats(n);
        const Floats spectrum = onEveryPath([&] { return forward(samples, *fft); });
        for (const std::size_t i : probes(n)) {
            // Division by the root of n keeps the spectrum at about the size of the samples, so
            // one tolerance serves all orders from 1 to 32768 values.
            ASSERT_NEAR(spectrum[i], directPerm(samples, i) / std::sqrt(n), 5e-7) << i;
        }
        const Floats thereAndBack = onEveryPath([&] {
            Floats values = samples;
            // Source and destination are the same memory in both directions.
            ippsFFTFwd_RToPerm_32f(values, values, *fft);
            ippsFFTInv_PermToR_32f(values, values, *fft);
            return values;
        });
        EXPECT_THAT(thereAndBack, Pointwise(FloatNear(1e-6F), samples));
    }
}

TEST(FloatFft, ThreadsMayShareASetUp) {
    for (const unsigned order : {11U, 14U}) {
        const FloatFftPtr fft = makeFloatFft(order, FftScaling::none);
        const auto work = [&](std::uint32_t seed) {
            const Floats samples = randomFloats(std::size_t{1} << order, seed);
            const Floats first = forward(samples, *fft);
            for (int i = 0; i < 20; ++i) {
                // The two threads transform different signals, so intermediate values kept in the
                // shared set-up would mix them and change a result. A failed assertion leaves only
                // this lambda, and the thread is still joined.
                ASSERT_EQ(forward(samples, *fft), first);
            }
        };
        std::thread other(work, 1);
        work(2);
        other.join();
    }
}

TEST(IntegerFft, RoundsToNearest) {
    for (const unsigned order : {0U, 1U, 4U, 7U, 11U, 12U}) {
        const std::size_t n = std::size_t{1} << order;
        Integers samples;
        for (const float value : randomFloats(n)) {
            samples.push_back(static_cast<std::int32_t>(value * 0x1p17F));
        }
        const Integers spectrum =
            forward(samples, *makeIntegerFft(order, FftScaling::forwardByN), 2);
        for (const std::size_t i : probes(n)) {
            // Scale factor 2 divides by 4 on top of the division by n. Rounding to nearest may err
            // by 0.5, which leaves 0.01 for the arithmetic before it.
            ASSERT_NEAR(spectrum[i], directPerm(samples, i) / (4.0 * n), 0.51)
                << order << ", " << i;
        }
    }
}

TEST(IntegerFft, Saturates) {
    const IntegerFftPtr fft = makeIntegerFft(8, FftScaling::none);
    for (const std::int32_t limit : {INT32_MAX, INT32_MIN}) {
        Integers samples(256);
        // Two equal values half a period apart add up in even bins and cancel in odd ones. Bin 20
        // would be twice the limit and is clamped to it, and bin 21 is 0.
        samples[0] = samples[128] = limit;
        const Integers spectrum = forward(samples, *fft, 0);
        EXPECT_EQ(spectrum[0], limit);
        EXPECT_EQ(spectrum[2 * 20], limit);
        EXPECT_EQ(spectrum[2 * 21], 0);
    }
}

TEST(Dct, IsTheOrthonormalDctII) {
    for (const std::size_t n : {1, 2, 4, 64, 128, 256, 16384}) {
        const DctPtr dct = makeDct(n);
        const Floats x = randomFloats(n);
        const Floats y = onEveryPath([&] {
            Floats values = x;
            std::vector<std::uint8_t> work(ippsDCTFwdGetBufSize_32f(*dct));
            EXPECT_EQ(ippsDCTFwd_32f_I(values, *dct, work), kIppOk);
            return values;
        });
        for (const std::size_t k : probes(n)) {
            double total = 0;
            for (std::size_t i = 0; i < n; ++i) {
                total += x[i] * std::cos(pi * static_cast<double>(k * (2 * i + 1)) / (2.0 * n));
            }
            // The smaller factor for k = 0 is what makes the transform orthonormal.
            ASSERT_NEAR(y[k], total * std::sqrt((k == 0 ? 1.0 : 2.0) / n), 5e-7) << n << ", " << k;
        }
    }
}

TEST(Transforms, RefuseWhatTheyCannotDo) {
    FloatFft* fft = nullptr;
    // A length of 2 to the 64th does not fit in a 64-bit size.
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(fft, 64, FftScaling::none), kIppBadSize);
    EXPECT_EQ(ippsFFTInitAlloc_R_32f(fft, 4, FftScaling{3}), kIppBadArgument);
    EXPECT_THROW(makeDct(12), std::invalid_argument);

    Floats values(8, 1);
    Integers integers(8, 1);
    std::vector<std::uint8_t> tooSmall(32);
    // Order 4 needs 16 values and gets 8. The refused calls here work on arrays of ones, which the
    // last two checks expect to find untouched.
    EXPECT_EQ(ippsFFTFwd_RToPerm_32f(values, values, *makeFloatFft(4, FftScaling::none)),
              kIppBadSize);
    EXPECT_EQ(ippsDCTFwd_32f_I(values, *makeDct(8), tooSmall), kIppBadSize);
    EXPECT_EQ(ippsFFTFwd_RToPerm_32s_Sfs(integers, integers, *makeIntegerFft(3, FftScaling::none),
                                         0, tooSmall),
              kIppBadSize);
    EXPECT_EQ(values, Floats(8, 1));
    EXPECT_EQ(integers, Integers(8, 1));
}

}  // namespace
}  // namespace platform
