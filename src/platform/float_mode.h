// The floating-point mode under which the algorithms run.
#pragma once

#include <cstdint>

namespace platform {

// While it lives, this thread rounds to nearest, traps nothing and treats denormals as zero, so
// that results don't depend on the host's settings and a filter dying away in silence costs no more
// than music. The caller's mode comes back afterwards. Don't call back into the host under it.
class FloatModeGuard {
public:
    FloatModeGuard();
    ~FloatModeGuard();
    FloatModeGuard(const FloatModeGuard&) = delete;
    FloatModeGuard& operator=(const FloatModeGuard&) = delete;

private:
    std::uint64_t callersMode_;
};

}  // namespace platform
