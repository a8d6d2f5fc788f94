// The builds of the signal primitives, and the switch with which tests and benchmarks compare them.
#pragma once

#include <span>

namespace platform {

// Only x86-64 has more than the baseline, which elsewhere is the portable build.
enum class CpuPath { baseline, avx2, avx512 };

// The paths that this CPU can run, the widest last.
std::span<const CpuPath> availableCpuPaths();

const char* cpuPathName(CpuPath path);

// While it lives, the whole process runs on one of the available paths.
class ForcedCpuPath {
public:
    explicit ForcedCpuPath(CpuPath path);
    ~ForcedCpuPath();
    ForcedCpuPath(const ForcedCpuPath&) = delete;
    ForcedCpuPath& operator=(const ForcedCpuPath&) = delete;

private:
    CpuPath previous_;
};

}  // namespace platform
