// The inner loops that are built once for each CPU path, and the table that holds them.
//
// To add one:
//   1. Write it in a header of kernels/, within the anonymous namespace. simd.h has the rules.
//   2. Give it a member here, and a line at the same place in kernels/table.cpp.
//   3. Call it as kernels().name(...), from a function that takes spans and checks their lengths.
//   4. Test it on each of availableCpuPaths() (cpu_path.h).
//
// The wide builds include this header, so it holds only plain data: no function bodies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The most floats that a kernel handles at once.
constexpr std::size_t kMaxLanes = 16;

// The twiddle factors of a real FFT of n points, which runs as a complex one of m = n / 2 points.
// A run of factors is stored as all its real parts, then all its imaginary parts.
struct FftTables {
    std::size_t size;  // n

    // For each radix-4 pass over blocks of b = m, m/4, ... > 4 points, three runs of b/4 factors:
    // exp(-2 pi i r p / b) for r = 1, 2, 3. Then kMaxLanes floats that may be read but don't count.
    const float* passes;

    // One run of m/2 factors: -i exp(-2 pi i k / n) for k = 1 .. m/2.
    const float* split;
};

struct PolyphaseTables {
    std::size_t up;    // the number of phases
    std::size_t down;  // how far one output is from the next, in phases
    std::size_t taps;
    std::size_t rowStride;  // floats from the weights of one phase to those of the next
    const float* weights;
};

// The filters of an envelope bank. Each array has a value for every band.
constexpr std::size_t kBankLanes = 8;
constexpr std::size_t kBandSections = 3;

struct BiquadLanes {
    float b0[kBankLanes], b1[kBankLanes], b2[kBankLanes], a1[kBankLanes], a2[kBankLanes];
};

struct BankTables {
    BiquadLanes sections[kBandSections];
    float gains[kBankLanes];
    BiquadLanes smoother;
};

// A signal one and two samples ago.
struct PastLanes {
    float last[kBankLanes], beforeLast[kBankLanes];
};

struct BankHistory {
    PastLanes input;
    PastLanes sections[kBandSections];  // their outputs
    PastLanes magnitude;
    PastLanes envelope;
};

struct KernelTable {
    void (*add)(const float* source, float* values, std::size_t count);
    void (*subtract)(const float* source, float* values, std::size_t count);
    void (*multiply)(const float* a, const float* b, float* product, std::size_t count);
    void (*scale)(float factor, float* values, std::size_t count);
    void (*subtractConstant)(float constant, float* values, std::size_t count);
    bool (*divide)(const float* divisor, const float* dividend, float* quotient,
                   std::size_t count);  // true if it divided by 0
    void (*clipBelow)(float level, float* values, std::size_t count);
    void (*clipAbove)(float level, float* values, std::size_t count);
    float (*sum)(const float* values, std::size_t count);
    float (*dotProduct)(const float* a, const float* b, std::size_t count);
    void (*minMax)(const float* values, std::size_t count, float& min, float& max);
    void (*addScaled)(float factor, const float* source, float* values, std::size_t count);

    void (*multiplySaturated)(const std::int32_t* source, std::int32_t* values, std::size_t count);
    void (*absolute)(std::int32_t* values, std::size_t count);
    std::int32_t (*maxAbsolute)(const std::int32_t* values, std::size_t count);
    void (*shiftLeft)(unsigned places, std::int32_t* values, std::size_t count);
    void (*shiftRight)(unsigned places, std::int32_t* values, std::size_t count);
    std::int64_t (*integerDotProduct)(const std::int16_t* a, const std::int32_t* b,
                                      std::size_t count);
    void (*squaredMagnitudes)(const std::int32_t* pairs, std::int32_t* power, std::size_t count);

    // `work` is room for n floats, and for 2n in the DCT. The DCT's `rotations` are one run of n/2
    // factors: sqrt(2 / n) exp(-pi i k / 2n) for k = 0 .. n/2 - 1.
    void (*forwardFft)(const FftTables& tables, const float* samples, float* spectrum, float scale,
                       float* work);
    void (*inverseFft)(const FftTables& tables, const float* spectrum, float* samples, float scale,
                       float* work);
    void (*forwardIntegerFft)(const FftTables& tables, const std::int32_t* samples,
                              std::int32_t* spectrum, float scale, float* work);
    void (*forwardDct)(const FftTables& tables, const float* rotations, float* values, float* work);

    // Starts with the output at `sample` and `phase`, moves them on, and returns the outputs made.
    std::size_t (*resample)(const PolyphaseTables& tables, const float* source, std::size_t count,
                            float* destination, std::size_t room, std::size_t& sample,
                            std::uint32_t& phase);

    // Writes kBankLanes peaks.
    void (*followEnvelopes)(const BankTables& tables, BankHistory& history, const float* samples,
                            std::size_t count, float* peaks);
};

// The table of the path in use.
const KernelTable& kernels();

}  // namespace platform
