/*
 * Checks the resampler to 11025 Hz from the rate fraction through the filter taps to the output. A
 * ratio is up over down, target rate over source rate, and selects the low-pass filter. Most
 * stream tests go through one helper that feeds input in pieces and collects output until nothing
 * moves, so they can vary the piece size and the output room freely. The end of the input is never
 * flushed, so the output stops half a filter short.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <tuple>

#include "qelt/qelt_fingerprint/engines/tessimo/lowpass.h"
#include "support/signals.h"

namespace zpsdk::tessimo {
namespace {

using namespace test;

constexpr std::uint32_t kTargetRate = 11025;

Ratio ratioFrom(std::uint32_t rate) {
    return ratioOfRates(static_cast<float>(rate), kTargetRate).value_or(Ratio{});
}

Signal resampled(std::span<const float> input, std::uint32_t rate, std::size_t piece,
                 std::size_t room) {
    TessimoResampler resampler = tessimo_resampler_create(ratioFrom(rate));
    Signal result;
    Signal output(room);
    for (;;) {
        const auto [consumed, produced] = tessimo_resampler_process(
            resampler, input.first(std::min(piece, input.size())), output);
        // Both must be 0 to stop. A call may take input without giving output, or, with little
        // room, give output from samples it took earlier.
        if (consumed + produced == 0) {
            return result;
        }
        input = input.subspan(consumed);
        result.insert(result.end(), output.data(), output.data() + produced);
    }
}

// How far a tone stands above all else in the signal, whatever its phase. The signal holds whole
// cycles.
double signalToNoiseDb(std::span<const float> signal, double hertz) {
    double sine = 0;
    double cosine = 0;
    double total = 0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double angle = 2 * std::numbers::pi * hertz * static_cast<double>(i) / kTargetRate;
        const double sample = signal[i];
        sine += sample * std::sin(angle);
        cosine += sample * std::cos(angle);
        total += sample * sample;
    }
    const double inTone = 2 * (sine * sine + cosine * cosine) / static_cast<double>(signal.size());
    // Rounding can push the tone's energy slightly above the total; without abs the logarithm
    // would then be NaN.
    return 10 * std::log10(inTone / std::abs(total - inTone));
}

TEST(TessimoResampler, RatesBecomeSmallFractions) {
    for (const auto& [rate, up, down] : {std::tuple{44100U, 1U, 4U},
                                         {22050, 1, 2},
                                         {11025, 1, 1},
                                         {48000, 147, 640},
                                         {8000, 441, 320},
                                         {16000, 441, 640}}) {
        EXPECT_EQ(ratioFrom(rate), (Ratio{up, down})) << rate;
    }
    // 355/113 misses pi by about 2.7e-7. The simpler 22/7 is off by about 1.3e-3, far outside the
    // tolerance.
    EXPECT_EQ(tessimo_rational_approx(std::numbers::pi, 1e-6), (Ratio{355, 113}));
}

TEST(TessimoResampler, FiltersHaveTheirKnownTaps) {
    using Centre = std::array<double, 4>;
    for (const auto& [ratio, size, centre, values] :
         {std::tuple{Ratio{1, 4}, 84U, 43U, Centre{0.25, 0.2247651, 0.1582683, 0.07408854}},
          {Ratio{1, 2}, 42, 21, Centre{0.5, 0.3165365, 0, -0.100878}},
          {Ratio{1, 3}, 64, 32, Centre{1 / 3.0, 0.2749698, 0.1364468, 0}},
          {Ratio{147, 640}, 13377, 6893, Centre{0.2296875, 0.2296866, 0.2296838, 0.2296791}},
          {Ratio{441, 160}, 9261, 4410 + 45, Centre{2.75625, 2.7562264, 2.7561555, 2.7560373}}}) {
        // The largest tap equals the ratio, such as 147/640 = 0.2296875. It need not lie in the
        // middle of the array: it is tap 43 of 84, or 6893 of 13377, yet the taps next to it
        // mirror each other.
        const std::vector<float> taps = lowpassFor(ratio);
        ASSERT_EQ(taps.size(), size);
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(taps[centre - i], values[i], 1e-6) << size << " taps, " << i;
            EXPECT_NEAR(taps[centre + i], values[i], 1e-6) << size << " taps, " << i;
        }
    }
}

TEST(TessimoResampler, TheFirstOutputLiesOnTheFirstInputAndWaitsForHalfTheFilter) {
    // The counts follow from the centre taps. At 44100 Hz the centre is tap 43, so the first
    // output needs its own input and 43 later ones. At 48000 Hz, 147 taps lie between neighbouring
    // inputs, and 6893 / 147 leaves 46 later ones, 47 in all.
    for (const auto& [rate, needed] : {std::pair{44100U, 44U}, {22050, 22}, {48000, 47}}) {
        Signal impulse(needed);
        impulse.front() = 1;
        EXPECT_TRUE(resampled(std::span(impulse).first(needed - 1), rate, 100, 100).empty())
            << rate;
        const Signal first = resampled(impulse, rate, 100, 100);
        ASSERT_EQ(first.size(), 1U) << rate;
        // An impulse on the first input brings out the centre tap, so the output is close to the
        // ratio, 0.25 for 44100 Hz.
        EXPECT_NEAR(first.front(), double{kTargetRate} / rate, 0.025) << rate;
    }
}

TEST(TessimoResampler, AToneComesOutClean) {
    for (const std::uint32_t rate : {8000, 16000, 22050, 44100, 48000, 96000}) {
        const Signal output = resampled(tone(1000, 1.2s, rate), rate, 4096, 4096);
        // Skips the start, where the filter still reaches before the signal, then takes exactly
        // one second: 1000 whole cycles, as the measure requires.
        EXPECT_GT(signalToNoiseDb(std::span(output).subspan(500, kTargetRate), 1000), 70) << rate;
    }
}

TEST(TessimoResampler, CuttingTheInputOrTheRoomChangesNoBit) {
    for (const std::uint32_t rate : {4000, 11025, 44100, 48000}) {
        const Signal input = noise(0.3s, rate);
        const Signal whole = resampled(input, rate, input.size(), kTargetRate);
        // Covers single input samples, a single place for output, and two sizes that don't divide
        // each other. The comparison is exact, so rounding may not depend on the cuts either.
        for (const auto& [piece, room] : {std::pair{1U, 100U}, {9000, 1}, {37, 5}}) {
            EXPECT_EQ(resampled(input, rate, piece, room), whole) << rate << " Hz in " << piece;
        }
    }
}

}  // namespace
}  // namespace zpsdk::tessimo
