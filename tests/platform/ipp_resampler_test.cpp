/*
 * Tests the polyphase resampler against a windowed sinc evaluated in double precision at each
 * output time. setUp makes a resampler for a Geometry, and directOutput computes the reference.
 * The main test makes two calls that share one ResampleTime, then checks values, output count and
 * final position; the other test checks refusals.
 */
#include <cmath>
#include <numbers>

#include "on_every_path.h"
#include "platform/ipp.h"

namespace platform {
namespace {

using Floats = std::vector<float>;

constexpr double kRollOff = 0.95;
constexpr double kAlpha = 5.04716;

struct Geometry {
    std::uint32_t down;
    std::uint32_t up;
    std::size_t taps;
};

IppStatus setUp(PolyphaseResamplerPtr& resampler, Geometry g) {
    PolyphaseResampler* made = nullptr;
    const IppStatus status = ippsResamplePolyphaseFixedInitAlloc_32f(
        made, g.down, g.up, g.taps, kRollOff, kAlpha, AlgorithmHint::fast);
    // Runs after a refusal too, when the pointer may still be null.
    resampler.reset(made);
    return status;
}

// The output at time t, straight from the definition.
double directOutput(const Floats& x, Geometry g, double t) {
    const double reach = static_cast<double>(g.taps) / 2;
    // Going down lowers the cut-off in proportion: 8 to 1 gives 0.95 / 8 = 0.11875.
    const double cutOff = kRollOff * std::min(1.0, static_cast<double>(g.up) / g.down);
    double total = 0;
    double weights = 0;
    // Truncation gives the first index above t - reach, so the square root below never sees a
    // negative number. With 518 taps and t = 259 the window is samples 1 to 518.
    for (auto i = static_cast<std::size_t>(t - reach + 1); i <= t + reach; ++i) {
        const double distance = static_cast<double>(i) - t;
        const double angle = std::numbers::pi * cutOff * distance;
        const double weight =
            (angle == 0 ? 1 : std::sin(angle) / angle) *
            std::cyl_bessel_i(0.0, kAlpha * std::sqrt(1 - std::pow(distance / reach, 2)));
        total += weight * x.at(i);
        weights += weight;
    }
    // Dividing by the sum of the weights passes a constant input unchanged, so the expected value
    // in the test needs the factor 2 that the resampler is given.
    return total / weights;
}

TEST(PolyphaseResampler, MakesExactlyTheOutputsWhoseInputsHaveArrived) {
    const Floats source = test::randomFloats(700);
    for (const Geometry g :
         {Geometry{8, 1, 518}, {2, 1, 129}, {3, 2, 97}, {3, 4, 66}, {3, 4, 65}, {1000, 689, 95}}) {
        SCOPED_TRACE(g.taps);
        PolyphaseResamplerPtr resampler;
        ASSERT_EQ(setUp(resampler, g), kIppOk);
        const std::size_t history = g.taps / 2;
        ResampleTime time;
        const Floats outputs = test::onEveryPath([&] {
            Floats room(1000);
            std::size_t made = 0;
            time = {history, 0};
            // The first call stops for lack of room, the second for lack of input.
            ippsResamplePolyphaseFixed_32f(source, std::span(room).first(5), 2, time, made,
                                           *resampler);
            ippsResamplePolyphaseFixed_32f(source, std::span(room).subspan(5), 2, time, made,
                                           *resampler);
            room.resize(5 + made);
            return room;
        });
        const auto timeOf = [&](std::size_t k) {
            return static_cast<double>(history) + static_cast<double>(k * g.down) / g.up;
        };
        for (std::size_t k = 0; k < outputs.size(); k += 3) {
            ASSERT_NEAR(outputs[k], 2 * directOutput(source, g, timeOf(k)), 1e-6) << k;
        }
        // The last window ends inside the source and the next one would not. For 8 to 1 with 518
        // taps, output 22 is at 259 + 176 = 435 and reaches 694 of 700, while output 23 would
        // reach 702, so 23 are made.
        EXPECT_LT(timeOf(outputs.size() - 1) + g.taps / 2.0, source.size());
        EXPECT_GE(timeOf(outputs.size()) + g.taps / 2.0, source.size());
        // Position counted in steps of 1 / up of an input sample, which keeps the comparison in
        // integers.
        EXPECT_EQ((time.sample - history) * g.up + time.phase, outputs.size() * g.down);
    }
}

TEST(PolyphaseResampler, RefusesAbsurdFiltersAndMissingHistory) {
    PolyphaseResamplerPtr resampler;
    EXPECT_EQ(setUp(resampler, {0, 1, 10}), kIppBadArgument);
    EXPECT_EQ(setUp(resampler, {1, 1, 0}), kIppBadSize);
    EXPECT_EQ(setUp(resampler, {UINT32_MAX, 5512, 50'000'000}), kIppBadSize);

    ASSERT_EQ(setUp(resampler, {2, 1, 10}), kIppOk);
    Floats room(4);
    // Half of 10 taps is 5, so position 4 is one sample of history short.
    ResampleTime time{4, 0};
    std::size_t made = 0;
    EXPECT_EQ(ippsResamplePolyphaseFixed_32f(Floats(20), room, 1, time, made, *resampler),
              kIppBadArgument);
}

}  // namespace
}  // namespace platform
