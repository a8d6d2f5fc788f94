// Times the signal primitives on each CPU path, and the making of their set-ups.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/cpu_path.h"
#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/audizzle/rational_resampler.h"

namespace platform {
namespace {

using benchmark::State;

// Noise of 15 bits.
template <typename T>
AlignedVector<T> noise(std::size_t count) {
    // The fixed seed gives the same values in each call, so the paths are compared on equal input.
    // The shift keeps the sign and leaves -32768 to 32767, which int16_t can hold and float holds
    // exactly.
    std::mt19937 random(1);
    AlignedVector<T> values(count);
    std::ranges::generate(
        values, [&] { return static_cast<T>(static_cast<std::int32_t>(random()) >> 16); });
    return values;
}

// The first argument of the benchmark, which for the resampler is the source rate, and so the
// number of samples in one second.
std::size_t sizeOf(const State& state) {
    return static_cast<std::size_t>(state.range(0));
}

// The exponent of the size, right only for a power of two: 2048 gives 11, but 1536 would give 9.
unsigned orderOf(const State& state) {
    return static_cast<unsigned>(std::countr_zero(sizeOf(state)));
}

// Times only the loop: what a caller builds before it isn't counted. The operation has to return a
// value, which DoNotOptimize keeps from being dropped as unused work.
template <typename Operation>
void repeat(State& state, Operation operation) {
    while (state.KeepRunning()) {
        benchmark::DoNotOptimize(operation());
    }
}

template <auto Transform>
void floatFft(State& state) {
    const FloatFftPtr fft = makeFloatFft(orderOf(state), FftScaling::none);
    const auto source = noise<float>(sizeOf(state));
    auto destination = source;
    repeat(state, [&] { return Transform(source, destination, *fft); });
}

void integerFft(State& state) {
    const IntegerFftPtr fft = makeIntegerFft(orderOf(state), FftScaling::forwardByN);
    const auto samples = noise<std::int32_t>(sizeOf(state));
    auto spectrum = samples;
    AlignedVector<std::uint8_t> work(ippsFFTGetBufSize_R_32s(*fft));
    repeat(state, [&] { return ippsFFTFwd_RToPerm_32s_Sfs(samples, spectrum, *fft, 0, work); });
}

void dct(State& state) {
    const DctPtr setUp = makeDct(sizeOf(state));
    auto values = noise<float>(sizeOf(state));
    AlignedVector<std::uint8_t> work(ippsDCTFwdGetBufSize_32f(*setUp));
    // Works in place, so each round transforms the output of the round before.
    repeat(state, [&] { return ippsDCTFwd_32f_I(values, *setUp, work); });
}

void integerNormalize(State& state) {
    auto values = noise<std::int32_t>(sizeOf(state));
    // The noise peaks at 32768 at most, which gives a shift of 0, so the values stay the same from
    // round to round.
    repeat(state, [&] { return ippsRShiftC_32s_I(ippsMaxAbs_32s(values) >> 16, values); });
}

void integerMultiply(State& state) {
    // Ones leave the values as they are, so that multiplying in place doesn't grow them over many
    // rounds.
    const AlignedVector<std::int32_t> ones(sizeOf(state), 1);
    auto values = noise<std::int32_t>(sizeOf(state));
    repeat(state, [&] { return ippsMul_32s_ISfs(ones, values, 0); });
}

void integerPower(State& state) {
    const auto pairs = noise<std::int32_t>(sizeOf(state));
    // The values are taken as real and imaginary pairs, so 2048 of them make 1024 powers.
    AlignedVector<std::int32_t> power(pairs.size() / 2);
    repeat(state, [&] { return ippsMagSquared_32sc32s_Sfs(pairs, power, 0); });
}

void integerDotProduct(State& state) {
    const auto taps = noise<std::int16_t>(sizeOf(state));
    const auto samples = noise<std::int32_t>(sizeOf(state));
    repeat(state, [&] { return ippsDotProd_16s32s32s_Sfs(taps, samples, 0); });
}

// The arguments are the two rates.
audizzle::RationalResampler resamplerFor(const State& state) {
    std::uint32_t up = 0;
    std::uint32_t down = 0;
    audizzle::findResampleRatio(static_cast<std::uint32_t>(state.range(0)),
                                static_cast<std::uint32_t>(state.range(1)), up, down);
    return {up, down, 0};
}

void resampleOneSecond(State& state) {
    constexpr std::size_t kBlock = 512;
    audizzle::RationalResampler resampler = resamplerFor(state);
    const auto block = noise<float>(kBlock);
    AlignedVector<float> out(resampler.getOutputSize(kBlock));
    repeat(state, [&] {
        std::uint64_t made = 0;
        // 44100 samples make 86 blocks of 512 and a last one of 68. The resampler isn't made anew
        // between rounds, so the same object runs on through all of them.
        for (std::size_t done = 0; done < sizeOf(state); done += kBlock) {
            made +=
                resampler.process(block.data(), std::min(kBlock, sizeOf(state) - done), out.data());
        }
        return made;
    });
}

void dctSetUp(State& state) {
    // The set-up is a temporary that goes before the lambda returns, so its destruction is timed
    // too.
    repeat(state, [&] { return makeDct(sizeOf(state)) != nullptr; });
}

void resamplerSetUp(State& state) {
    repeat(state, [&] { return resamplerFor(state).getFilterLength(); });
}

struct Case {
    std::string name;
    void (*run)(State&);
    std::vector<std::vector<std::int64_t>> arguments;  // every combination is run
};

void registerCase(const Case& c, const std::string& name, CpuPath path) {
    // Copies its captures, since the benchmarks run after registerAll has returned and its cases
    // are gone. The path is forced around the whole run, so it also covers the set-up before the
    // timed loop.
    const auto runOnPath = [run = c.run, path](State& state) {
        const ForcedCpuPath forced(path);
        run(state);
    };
    benchmark::RegisterBenchmark(name.c_str(), runOnPath)
        ->ArgsProduct(c.arguments)
        ->Unit(benchmark::kMicrosecond);
}

void registerAll() {
    const std::vector<std::vector<std::int64_t>> rates{{44100, 48000}, {5512, 11025, 22050}};
    const Case operations[] = {
        {"forwardFft", floatFft<ippsFFTFwd_RToPerm_32f>, {{512, 2048, 4096, 16384}}},
        {"inverseFft", floatFft<ippsFFTInv_PermToR_32f>, {{2048}}},
        {"integerFft", integerFft, {{2048, 4096}}},
        {"dct", dct, {{16384}}},
        {"integerNormalize", integerNormalize, {{2048}}},
        {"integerMultiply", integerMultiply, {{2048}}},
        {"integerPower", integerPower, {{2048}}},
        {"integerDotProduct", integerDotProduct, {{96}}},
        {"resampleOneSecond", resampleOneSecond, rates},
    };
    for (const Case& c : operations) {
        for (const CpuPath path : availableCpuPaths()) {
            registerCase(c, c.name + "/" + cpuPathName(path), path);
        }
    }
    for (const Case& c :
         {Case{"dctSetUp", dctSetUp, {{16384}}}, Case{"resamplerSetUp", resamplerSetUp, rates}}) {
        registerCase(c, c.name, availableCpuPaths().back());
    }
}

}  // namespace
}  // namespace platform

int main(int argc, char** argv) {
    // Initialize comes first, as it reads the library's flags; the cases have to be registered
    // before RunSpecifiedBenchmarks, which runs only those it finds.
    benchmark::Initialize(&argc, argv);
    platform::registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
