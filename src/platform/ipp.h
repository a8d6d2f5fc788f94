// The signal primitives: vector operations, real FFTs, the DCT and the polyphase resampler.
//
// Every operation gives the same bits on every CPU path, given the same floating-point mode (see
// float_mode.h). Arrays may have any alignment, but aligned ones are faster. Only the Malloc,
// InitAlloc and make functions allocate, and only the make functions throw. A set-up never changes
// once it is made, so threads may share it.
//
// In the names, 32f is float, 32s and 16s are signed integers, 32sc is a pair of 32s (real part
// first), I means in place, and Sfs means that the result is divided by 2^scaleFactor and
// saturated. Sources come before destinations. Arrays that go together have one length and,
// unless stated, are the same array or don't overlap. A call that fails changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/aligned_memory.h"

namespace platform {

// 0 is success, a negative value an error, and a positive one a warning.
using IppStatus = std::int32_t;

constexpr IppStatus kIppOk = 0;
constexpr IppStatus kIppDividedByZero = 6;
constexpr IppStatus kIppBadArgument = -1;
constexpr IppStatus kIppBadSize = -2;
constexpr IppStatus kIppNullPointer = -3;
constexpr IppStatus kIppNoMemory = -4;

// What a caller would prefer. Each operation has one algorithm, so no result depends on it.
enum class AlgorithmHint { none = 0, fast = 1, accurate = 2 };

// Picks the widest CPU path, once. Any thread may call it; if none has, the first operation does.
IppStatus ippStaticInit();

// Memory: an aligned, uninitialised block, or null. Prefer AlignedVector, which frees itself.

float* ippsMalloc_32f(std::size_t count);
std::uint8_t* ippsMalloc_8u(std::size_t count);
std::int32_t* ippsMalloc_32s(std::size_t count);
void ippsFree(void* block);

// Float vectors.

IppStatus ippsCopy_32f(std::span<const float> source, std::span<float> destination);
IppStatus ippsMove_32f(std::span<const float> source, std::span<float> destination);  // may overlap
IppStatus ippsZero_32f(std::span<float> values);
IppStatus ippsSet_32f(float value, std::span<float> values);

// values += source, values -= source and values *= source.
IppStatus ippsAdd_32f_I(std::span<const float> source, std::span<float> values);
IppStatus ippsSub_32f_I(std::span<const float> source, std::span<float> values);
IppStatus ippsMul_32f_I(std::span<const float> source, std::span<float> values);

IppStatus ippsMul_32f(std::span<const float> a, std::span<const float> b, std::span<float> product);
IppStatus ippsMulC_32f_I(float factor, std::span<float> values);
IppStatus ippsSubC_32f_I(float constant, std::span<float> values);

// The divisor comes first. Dividing by 0 gives an infinity or a NaN, and kIppDividedByZero.
IppStatus ippsDiv_32f(std::span<const float> divisor, std::span<const float> dividend,
                      std::span<float> quotient);

// Values less than (LT) or greater than (GT) the level become the level. A NaN stays.
IppStatus ippsThreshold_LT_32f_I(std::span<float> values, float level);
IppStatus ippsThreshold_GT_32f_I(std::span<float> values, float level);

// These add up in single precision, in 16 lanes. An empty array gives 0, and a dot product runs
// over the shorter of its arrays.
float ippsSum_32f(std::span<const float> values);
float ippsMean_32f(std::span<const float> values, AlgorithmHint hint = AlgorithmHint::none);
float ippsDotProd_32f(std::span<const float> a, std::span<const float> b);

// An empty array is kIppBadSize. A NaN is passed over, unless it is the first value.
IppStatus ippsMinMax_32f(std::span<const float> values, float& min, float& max);

// The full linear convolution of two arrays that are not empty: a.size() + b.size() - 1 values,
// which overlap neither.
IppStatus ippsConv_32f(std::span<const float> a, std::span<const float> b,
                       std::span<float> destination);

// lags[k] is the sum of source[i] * source[i + k]. The arrays are of any length and don't overlap.
IppStatus ippsAutoCorr_32f(std::span<const float> source, std::span<float> lags);

// Integer vectors. A scale factor is an arithmetic shift right of the exact result, and 0 is the
// fast case. Shifts of more places than there are bits leave only the sign (or 0, to the left).

IppStatus ippsMul_32s_ISfs(std::span<const std::int32_t> source, std::span<std::int32_t> values,
                           unsigned scaleFactor);

// The magnitude of the most negative value counts as the most positive one. An empty array gives 0.
IppStatus ippsAbs_32s_I(std::span<std::int32_t> values);
std::int32_t ippsMaxAbs_32s(std::span<const std::int32_t> values);

// Bits shifted out are lost, on either side.
IppStatus ippsLShiftC_32s_I(unsigned places, std::span<std::int32_t> values);
IppStatus ippsRShiftC_32s_I(unsigned places, std::span<std::int32_t> values);

// Adds up in 64 bits, over the shorter of the arrays.
std::int32_t ippsDotProd_16s32s32s_Sfs(std::span<const std::int16_t> a,
                                       std::span<const std::int32_t> b, unsigned scaleFactor);

// power[k] = pairs[2k]^2 + pairs[2k + 1]^2. The arrays don't overlap.
IppStatus ippsMagSquared_32sc32s_Sfs(std::span<const std::int32_t> pairs,
                                     std::span<std::int32_t> power, unsigned scaleFactor);

// Real FFTs of n = 2^order points. A spectrum is n values in the Perm layout: DC, Nyquist, then the
// real and imaginary parts of bins 1 .. n/2 - 1. Source and destination may be the same array.
// Here and below, an InitAlloc that fails sets the pointer to null, and Free accepts null.

constexpr unsigned kMaxFftOrder = 27;

enum class FftScaling { forwardByN = 1, inverseByN = 2, bothBySqrtN = 4, none = 8 };

struct FloatFft;

IppStatus ippsFFTInitAlloc_R_32f(FloatFft*& fft, unsigned order, FftScaling scaling,
                                 AlgorithmHint hint = AlgorithmHint::none);
IppStatus ippsFFTFwd_RToPerm_32f(std::span<const float> samples, std::span<float> spectrum,
                                 const FloatFft& fft);
IppStatus ippsFFTInv_PermToR_32f(std::span<const float> spectrum, std::span<float> samples,
                                 const FloatFft& fft);
void ippsFFTFree_R_32f(FloatFft* fft);

// The integer FFT runs in single precision and rounds to nearest. Its work buffer has at least the
// number of bytes that GetBufSize gives, and serves one call at a time.
struct IntegerFft;

IppStatus ippsFFTInitAlloc_R_32s(IntegerFft*& fft, unsigned order, FftScaling scaling,
                                 AlgorithmHint hint = AlgorithmHint::none);
std::size_t ippsFFTGetBufSize_R_32s(const IntegerFft& fft);
IppStatus ippsFFTFwd_RToPerm_32s_Sfs(std::span<const std::int32_t> samples,
                                     std::span<std::int32_t> spectrum, const IntegerFft& fft,
                                     unsigned scaleFactor, std::span<std::uint8_t> work);
void ippsFFTFree_R_32s(IntegerFft* fft);

// The orthonormal DCT-II, of a length that is a power of two. Its work buffer is as for the FFT.

struct Dct;

IppStatus ippsDCTFwdInitAlloc_32f(Dct*& dct, std::size_t length,
                                  AlgorithmHint hint = AlgorithmHint::none);
std::size_t ippsDCTFwdGetBufSize_32f(const Dct& dct);
IppStatus ippsDCTFwd_32f_I(std::span<float> values, const Dct& dct, std::span<std::uint8_t> work);
void ippsDCTFwdFree_32f(Dct* dct);

// The polyphase resampler. The output at time t is the weighted mean of the n = filterLength inputs
// i with t - n/2 < i <= t + n/2. The weights are a sinc that cuts off at rollOff times the lower of
// the two Nyquist frequencies, under a Kaiser window with the parameter kaiserAlpha.

struct PolyphaseResampler;

// An exact place in the source: sample + phase / outputRate, in input samples.
struct ResampleTime {
    std::size_t sample = 0;
    std::uint32_t phase = 0;
};

// The set-up holds outputRate * filterLength weights, so give the rates in lowest terms. More than
// kMaxResamplerWeights are kIppBadSize.
constexpr std::uint64_t kMaxResamplerWeights = std::uint64_t{1} << 26;

IppStatus ippsResamplePolyphaseFixedInitAlloc_32f(PolyphaseResampler*& resampler,
                                                  std::uint32_t inputRate, std::uint32_t outputRate,
                                                  std::size_t filterLength, double rollOff,
                                                  double kaiserAlpha, AlgorithmHint hint);

// Makes the outputs from `time` on, each times `norm`, for as long as their inputs lie within the
// source and the destination has room, and moves `time` to the next output. The source holds at
// least filterLength / 2 samples of history before `time`.
IppStatus ippsResamplePolyphaseFixed_32f(std::span<const float> source,
                                         std::span<float> destination, float norm,
                                         ResampleTime& time, std::size_t& outputCount,
                                         const PolyphaseResampler& resampler);
void ippsResamplePolyphaseFixedFree_32f(PolyphaseResampler* resampler);

// Owners of the set-ups.

struct SetUpDeleter {
    void operator()(FloatFft* fft) const { ippsFFTFree_R_32f(fft); }
    void operator()(IntegerFft* fft) const { ippsFFTFree_R_32s(fft); }
    void operator()(Dct* dct) const { ippsDCTFwdFree_32f(dct); }
    void operator()(PolyphaseResampler* resampler) const {
        ippsResamplePolyphaseFixedFree_32f(resampler);
    }
};

using FloatFftPtr = std::unique_ptr<FloatFft, SetUpDeleter>;
using IntegerFftPtr = std::unique_ptr<IntegerFft, SetUpDeleter>;
using DctPtr = std::unique_ptr<Dct, SetUpDeleter>;
using PolyphaseResamplerPtr = std::unique_ptr<PolyphaseResampler, SetUpDeleter>;

// InitAlloc for callers that want no status. They throw std::bad_alloc for lack of memory, and
// std::invalid_argument for anything else.
FloatFftPtr makeFloatFft(unsigned order, FftScaling scaling);
IntegerFftPtr makeIntegerFft(unsigned order, FftScaling scaling);
DctPtr makeDct(std::size_t length);

}  // namespace platform
