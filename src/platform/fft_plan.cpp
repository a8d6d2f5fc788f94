#include "platform/fft_plan.h"

#include <algorithm>
#include <array>
#include <complex>
#include <numbers>
#include <span>

#include "platform/elementary.h"

namespace platform {
namespace {

using Complex = std::complex<double>;

Complex unitAt(double radians) {
    return {platform::cos(radians), platform::sin(radians)};
}

// Fills a run, real parts first, with first * exp(-2 pi i k turns) for k = 0, 1, ... A sine for
// every factor would cost more than many transforms, so each is the product of a coarse and a fine
// rotation, which in double precision is still far more exact than a float.
void fillRun(std::span<float> run, Complex first, double turns) {
    constexpr std::size_t kFineSteps = 32;
    const auto rotation = [turns](std::size_t k) {
        return unitAt(-2 * std::numbers::pi * turns * static_cast<double>(k));
    };
    const std::size_t count = run.size() / 2;
    const std::size_t fineCount = std::min(count, kFineSteps);
    std::array<Complex, kFineSteps> fine;
    for (std::size_t k = 0; k < fineCount; ++k) {
        fine[k] = first * rotation(k);
    }
    for (std::size_t start = 0; start < count; start += fineCount) {
        const Complex coarse = rotation(start);
        for (std::size_t k = 0; k < fineCount; ++k) {
            const double re = coarse.real() * fine[k].real() - coarse.imag() * fine[k].imag();
            const double im = coarse.real() * fine[k].imag() + coarse.imag() * fine[k].real();
            run[start + k] = static_cast<float>(re);
            run[count + start + k] = static_cast<float>(im);
        }
    }
}

}  // namespace

// The passes take 3/4 + 3/16 + ... of `size` floats.
FftPlan::FftPlan(std::size_t size) : size_(size), passes_(size + kMaxLanes), split_(size / 2) {
    std::span<float> rest = passes_;
    for (std::size_t block = size / 2; block > 4; block /= 4) {
        for (const double multiple : {1, 2, 3}) {
            fillRun(rest.first(block / 2), 1, multiple / static_cast<double>(block));
            rest = rest.subspan(block / 2);
        }
    }
    const double turns = 1 / static_cast<double>(size);
    fillRun(split_, unitAt(-2 * std::numbers::pi * (0.25 + turns)), turns);
}

AlignedVector<float> dctRotations(std::size_t size) {
    const auto n = static_cast<double>(size);
    AlignedVector<float> rotations(size);
    fillRun(rotations, std::sqrt(2 / n), 1 / (4 * n));
    return rotations;
}

}  // namespace platform
