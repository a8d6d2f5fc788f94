/*
 * Detects once which kernel tables the CPU can run, starts on the widest, and gives callers of
 * kernels() the table that one process-wide atomic selects. ForcedCpuPath swaps that atomic and
 * later puts the old value back, so nested overrides must end in reverse order.
 */
#include "platform/cpu_path.h"

#include <array>
#include <atomic>
#include <cstddef>

#include "platform/ipp.h"
#include "platform/kernel_table.h"

namespace platform {

extern const KernelTable kBaselineKernels;
extern const KernelTable kAvx2Kernels;
extern const KernelTable kAvx512Kernels;

namespace {

// Paths, names and tables share the order of CpuPath, whose value is the index: a count of 2
// offers baseline and avx2.
constexpr std::array kPaths{CpuPath::baseline, CpuPath::avx2, CpuPath::avx512};
constexpr std::array kPathNames{"baseline", "avx2", "avx512"};

#if defined(ZPSDK_WIDE_CPU_PATHS)

constexpr std::array kTables{&kBaselineKernels, &kAvx2Kernels, &kAvx512Kernels};

// These checks include whether the operating system saves the wide registers.
std::size_t countAvailablePaths() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) {
        return 1;
    }
    const bool hasAvx512 = __builtin_cpu_supports("avx512f") &&
                           __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    return hasAvx512 ? 3 : 2;
}

#else

constexpr std::array kTables{&kBaselineKernels};

std::size_t countAvailablePaths() {
    return 1;
}

#endif

std::atomic<CpuPath>& activePath() {
    static std::atomic<CpuPath> path{availableCpuPaths().back()};
    return path;
}

}  // namespace

std::span<const CpuPath> availableCpuPaths() {
    static const std::size_t count = countAvailablePaths();
    return {kPaths.data(), count};
}

const char* cpuPathName(CpuPath path) {
    return kPathNames[static_cast<std::size_t>(path)];
}

ForcedCpuPath::ForcedCpuPath(CpuPath path) : previous_(activePath().exchange(path)) {}

ForcedCpuPath::~ForcedCpuPath() {
    activePath() = previous_;
}

const KernelTable& kernels() {
    // Relaxed is enough, as the tables are constant and the path guards no other data.
    return *kTables[static_cast<std::size_t>(activePath().load(std::memory_order_relaxed))];
}

IppStatus ippStaticInit() {
    // Runs the CPU detection now, if nothing has yet, instead of in the first kernels() call.
    activePath();
    return kIppOk;
}

}  // namespace platform
