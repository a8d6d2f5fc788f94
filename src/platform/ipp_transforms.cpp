/*
 * Runs real FFTs on floats and 32-bit integers and a forward DCT on floats, on set-ups that hold
 * what depends only on the size and scaling. The InitAlloc functions check the size and build a
 * set-up. Transform calls then compare their arrays with the plan's size and pass raw pointers to
 * the kernels of the CPU path in use. Float FFTs bring their own scratch memory, while the integer
 * FFT and the DCT need a caller's buffer of at least the size that the matching GetBufSize
 * function returns. The make functions wrap the same set-ups in owning pointers and turn a bad
 * status into an exception.
 */
#include "platform/ipp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "platform/fft_plan.h"
#include "platform/ipp_support.h"
#include "platform/kernel_table.h"

namespace platform {
namespace {

// Float FFTs take no work buffer. Up to this size they work on the stack, in 32 KB.
constexpr std::size_t kMaxStackFftSize = 8192;

// Beyond this scale factor every result rounds to 0.
constexpr unsigned kMaxFftScaleFactor = 64;

// The factor for the direction that the scaling `byN` divides by n.
float scaleOf(std::size_t size, FftScaling scaling, FftScaling byN) {
    // For 8 points, `forwardByN` gives 0.125 forward and 1 inverse, while `bothBySqrtN` gives
    // about 0.354 both ways, whose product is again 1/8. With `none`, both factors are 1.
    const double reciprocal = 1 / static_cast<double>(size);
    if (scaling == FftScaling::bothBySqrtN) {
        return static_cast<float>(std::sqrt(reciprocal));
    }
    return scaling == byN ? static_cast<float>(reciprocal) : 1;
}

template <typename Fft>
IppStatus allocateFft(Fft*& fft, unsigned order, FftScaling scaling) {
    // Cleared first, so that a caller holds null rather than a stale pointer after a failure.
    fft = nullptr;
    // This has to come before the shift below, which is undefined once the order reaches the width
    // of std::size_t. An order of 10 means 1024 points.
    if (order > kMaxFftOrder) {
        return kIppBadSize;
    }
    // An enum can carry a value outside its named ones, and scaleOf would quietly treat that as a
    // factor of 1.
    if (scaling != FftScaling::forwardByN && scaling != FftScaling::inverseByN &&
        scaling != FftScaling::bothBySqrtN && scaling != FftScaling::none) {
        return kIppBadArgument;
    }
    return allocateSetUp(fft, std::size_t{1} << order, scaling);
}

// A work buffer has room to spare, so that an aligned part of it can be used.
std::size_t workBytesFor(std::size_t floats) {
    // A buffer may start anywhere, and the next aligned address is at most kAlignmentBytes - 1
    // bytes on.
    return floats * sizeof(float) + kAlignmentBytes - 1;
}

// Asking std::align for 0 bytes checks only that the padding fits; it returns null if not. Callers
// must first compare the buffer with workBytesFor, which leaves enough room behind the aligned
// start.
float* alignedFloatsIn(std::span<std::uint8_t> work) {
    void* start = work.data();
    std::size_t room = work.size();
    return static_cast<float*>(std::align(kAlignmentBytes, 0, start, room));
}

// `SetUp` appears only in the result, so callers name it. Running out of memory becomes
// std::bad_alloc, and other failures become std::invalid_argument.
template <typename SetUp, typename InitAlloc, typename... Arguments>
std::unique_ptr<SetUp, SetUpDeleter> make(InitAlloc initAlloc, Arguments... arguments) {
    SetUp* setUp = nullptr;
    const IppStatus status = initAlloc(setUp, arguments..., AlgorithmHint::none);
    if (status == kIppNoMemory) {
        throw std::bad_alloc();
    }
    if (status != kIppOk) {
        throw std::invalid_argument("no transform of this size or scaling");
    }
    return std::unique_ptr<SetUp, SetUpDeleter>(setUp);
}

}  // namespace

// Both factors are fixed here, so one set-up serves both directions. An empty `largeWork` is also
// the sign by which `run` knows that the stack will do.
struct FloatFft {
    FloatFft(std::size_t size, FftScaling scaling)
        : plan(size),
          forwardScale(scaleOf(size, scaling, FftScaling::forwardByN)),
          inverseScale(scaleOf(size, scaling, FftScaling::inverseByN)),
          largeWork(size > kMaxStackFftSize ? size : 0) {}

    // One kernel type covers both directions, because forwardFft and inverseFft have the same
    // signature.
    IppStatus run(decltype(KernelTable::forwardFft) kernel, std::span<const float> source,
                  std::span<float> destination, float scale) const {
        if (const IppStatus status = checkArrays(plan.size(), source, destination)) {
            return status;
        }
        if (largeWork.empty()) {
            // Left uninitialised, as it is only scratch. Each call has its own, so threads can
            // share a small set-up without waiting.
            alignas(kAlignmentBytes) std::array<float, kMaxStackFftSize> work;
            kernel(plan.tables(), source.data(), destination.data(), scale, work.data());
        } else {
            // Held until the kernel returns, since another transform would overwrite the
            // intermediate values in the shared buffer.
            const std::lock_guard lock(largeWorkMutex);
            kernel(plan.tables(), source.data(), destination.data(), scale, largeWork.data());
        }
        return kIppOk;
    }

    FftPlan plan;
    float forwardScale;
    float inverseScale;

    // Threads that share a set-up too large for the stack take turns.
    mutable AlignedVector<float> largeWork;
    mutable std::mutex largeWorkMutex;
};

// Holds only the forward factor, which is 1 under `inverseByN`. The scratch memory comes from the
// caller, so concurrent calls can share a set-up if each brings its own buffer.
struct IntegerFft {
    IntegerFft(std::size_t size, FftScaling scaling)
        : plan(size), forwardScale(scaleOf(size, scaling, FftScaling::forwardByN)) {}

    FftPlan plan;
    float forwardScale;
};

// The rotations already include the DCT's scaling, which is why forwardDct takes no scale.
struct Dct {
    explicit Dct(std::size_t size) : plan(size), rotations(dctRotations(size)) {}

    FftPlan plan;
    AlignedVector<float> rotations;
};

IppStatus ippsFFTInitAlloc_R_32f(FloatFft*& fft, unsigned order, FftScaling scaling,
                                 AlgorithmHint /*hint*/) {
    return allocateFft(fft, order, scaling);
}

IppStatus ippsFFTFwd_RToPerm_32f(std::span<const float> samples, std::span<float> spectrum,
                                 const FloatFft& fft) {
    return fft.run(kernels().forwardFft, samples, spectrum, fft.forwardScale);
}

IppStatus ippsFFTInv_PermToR_32f(std::span<const float> spectrum, std::span<float> samples,
                                 const FloatFft& fft) {
    return fft.run(kernels().inverseFft, spectrum, samples, fft.inverseScale);
}

void ippsFFTFree_R_32f(FloatFft* fft) {
    freeSetUp(fft);
}

IppStatus ippsFFTInitAlloc_R_32s(IntegerFft*& fft, unsigned order, FftScaling scaling,
                                 AlgorithmHint /*hint*/) {
    return allocateFft(fft, order, scaling);
}

// For 1024 points this is 4096 bytes plus the alignment slack.
std::size_t ippsFFTGetBufSize_R_32s(const IntegerFft& fft) {
    return workBytesFor(fft.plan.size());
}

IppStatus ippsFFTFwd_RToPerm_32s_Sfs(std::span<const std::int32_t> samples,
                                     std::span<std::int32_t> spectrum, const IntegerFft& fft,
                                     unsigned scaleFactor, std::span<std::uint8_t> work) {
    if (const IppStatus status = checkArrays(fft.plan.size(), samples, spectrum)) {
        return status;
    }
    if (work.size() < ippsFFTGetBufSize_R_32s(fft)) {
        return kIppBadSize;
    }
    // The limit is applied before the cast, because a huge unsigned factor would turn negative as
    // an int and scale up instead of down. With 1024 points, `forwardByN` and a factor of 3, the
    // scale is 2^-10 * 2^-3 = 2^-13.
    const float scale =
        std::ldexp(fft.forwardScale, -static_cast<int>(std::min(scaleFactor, kMaxFftScaleFactor)));
    kernels().forwardIntegerFft(fft.plan.tables(), samples.data(), spectrum.data(), scale,
                                alignedFloatsIn(work));
    return kIppOk;
}

void ippsFFTFree_R_32s(IntegerFft* fft) {
    freeSetUp(fft);
}

IppStatus ippsDCTFwdInitAlloc_32f(Dct*& dct, std::size_t length, AlgorithmHint /*hint*/) {
    dct = nullptr;
    // Takes a length, not an order. Zero has no bit set and is refused too, and the shift binds
    // tighter than the comparison, so 2^kMaxFftOrder itself is allowed.
    if (!std::has_single_bit(length) || length > std::size_t{1} << kMaxFftOrder) {
        return kIppBadSize;
    }
    return allocateSetUp(dct, length);
}

std::size_t ippsDCTFwdGetBufSize_32f(const Dct& dct) {
    // The DCT kernel needs two floats of scratch per point, twice as much as the FFTs.
    return workBytesFor(2 * dct.plan.size());
}

IppStatus ippsDCTFwd_32f_I(std::span<float> values, const Dct& dct, std::span<std::uint8_t> work) {
    if (const IppStatus status = checkArrays(dct.plan.size(), values)) {
        return status;
    }
    if (work.size() < ippsDCTFwdGetBufSize_32f(dct)) {
        return kIppBadSize;
    }
    kernels().forwardDct(dct.plan.tables(), dct.rotations.data(), values.data(),
                         alignedFloatsIn(work));
    return kIppOk;
}

// Freeing null does nothing, as with `delete`.
void ippsDCTFwdFree_32f(Dct* dct) {
    freeSetUp(dct);
}

// Throws std::invalid_argument if the order is above kMaxFftOrder or the scaling is unknown.
FloatFftPtr makeFloatFft(unsigned order, FftScaling scaling) {
    return make<FloatFft>(ippsFFTInitAlloc_R_32f, order, scaling);
}

IntegerFftPtr makeIntegerFft(unsigned order, FftScaling scaling) {
    return make<IntegerFft>(ippsFFTInitAlloc_R_32s, order, scaling);
}

DctPtr makeDct(std::size_t length) {
    return make<Dct>(ippsDCTFwdInitAlloc_32f, length);
}

}  // namespace platform
