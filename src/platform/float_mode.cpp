#include "platform/float_mode.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace platform {
namespace {

#if defined(__x86_64__)

// MXCSR: flush to zero, every exception masked, round to nearest, denormals are zero.
constexpr std::uint64_t kOurMode = 0x9fc0;

std::uint64_t readMode() {
    return _mm_getcsr();
}

void writeMode(std::uint64_t mode) {
    _mm_setcsr(static_cast<unsigned>(mode));
}

#else

// Standard C++ reaches the rounding direction only.
constexpr std::uint64_t kOurMode = FE_TONEAREST;

std::uint64_t readMode() {
    return static_cast<std::uint64_t>(std::fegetround());
}

void writeMode(std::uint64_t mode) {
    std::fesetround(static_cast<int>(mode));
}

#endif

}  // namespace

FloatModeGuard::FloatModeGuard() : callersMode_(readMode()) {
    writeMode(kOurMode);
}

FloatModeGuard::~FloatModeGuard() {
    writeMode(callersMode_);
}

}  // namespace platform
