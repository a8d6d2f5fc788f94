/*
 * Checks the building blocks of the acr engine one at a time, with no engine around them. The
 * transforms are compared with slow sums taken straight from their definitions, and the others
 * with values worked out by hand or points on a curve. Spectra are in half-complex order: the real
 * parts run up to the middle and the imaginary parts come back from the end, so bin k has its
 * partner at n - k. Several blocks keep state between calls, so the order of pushes and stores is
 * part of what is tested.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <numeric>

#include "qelt/qelt_fingerprint/engines/acr/cepstrum.h"
#include "qelt/qelt_fingerprint/engines/acr/entropy.h"
#include "qelt/qelt_fingerprint/engines/acr/prefilter.h"
#include "qelt/qelt_fingerprint/engines/acr/ring.h"
#include "qelt/qelt_fingerprint/engines/acr/spectral_history.h"
#include "qelt/qelt_fingerprint/engines/acr/spectrum.h"
#include "qelt/qelt_fingerprint/engines/acr/weighting.h"
#include "support/signals.h"

namespace zpsdk::acr {
namespace {

using namespace test;
using std::numbers::pi;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

Signal randomValues(std::uint32_t count) {
    // The count is passed as the sample rate, so one second of noise has exactly that many values.
    return noise(1s, count);
}

TEST(AcrRing, KeepsTheNewestValues) {
    AcrRing ring = acr_ring_create(5);
    for (int value = 1; value <= 7; ++value) {
        acr_ring_push(ring, static_cast<float>(value));
    }
    // The sixth and seventh values overwrite the two oldest, so the stored order differs from the
    // order of age.
    EXPECT_THAT(ring.data, ElementsAre(6, 7, 3, 4, 5));
    EXPECT_EQ(acr_ring_recent(ring, 0), 7);
    // Indices wrap round: 8 steps back in a ring of 5 is the same as 3, and slot 7 is slot 2.
    EXPECT_EQ(acr_ring_recent(ring, 8), 4);
    EXPECT_EQ(acr_ring_at(ring, 7), 3);
    EXPECT_EQ(acr_ring_mean(ring), 5);
    EXPECT_EQ(acr_ring_mean(ring, 3), 6);
    // The spread is the root of the summed squares, not divided by the count: 5, 6 and 7 give 1 +
    // 0 + 1.
    EXPECT_FLOAT_EQ(acr_ring_spread(ring, 3), std::sqrt(2.0F));
    // A count above the size is cut to the whole ring, and 3 to 7 give 4 + 1 + 0 + 1 + 4 = 10.
    EXPECT_FLOAT_EQ(acr_ring_spread(ring, 9), std::sqrt(10.0F));
}

TEST(AcrPrefilter, PassesItsBandAndStopsTheRest) {
    struct Case {
        std::uint32_t rate;
        double hertz;
        double gain;
    };
    // The row at 16000 Hz shows that the low cut is not applied at that rate: 20 Hz is stopped at
    // 8000 Hz but passes here.
    for (const auto [rate, hertz, gain] : {Case{8000, 20, 0},
                                           {8000, 80, 0.707},
                                           {8000, 1000, 1},
                                           {44100, 12000, 0},
                                           {16000, 20, 1}}) {
        // An amplitude of sqrt(2) gives a level of 1, so the level that comes out is the gain
        // itself.
        const Signal in = tone(hertz, 2s, rate, std::numbers::sqrt2);
        Signal out(in.size());
        AcrPrefilter filter = acr_prefilter_create(rate);
        acr_prefilter_run(filter, in, out);
        // Skips the first of the two seconds, while the filter settles, which leaves exactly one
        // second to average.
        const auto settled = out.begin() + rate;
        EXPECT_NEAR(std::sqrt(std::inner_product(settled, out.end(), settled, 0.0) / rate), gain,
                    0.04)
            << hertz << " Hz at " << rate;
    }
}

TEST(AcrWeighting, FollowsItsCurveOnBothHalvesOfTheSpectrum) {
    struct Point {
        std::uint32_t rate;
        double hertz;
        double weight;
    };
    for (const auto [rate, hertz, weight] : {Point{8000, 125, 0.53},
                                             {8000, 500, 0.96},
                                             {8000, 4000, 1},
                                             {44100, 86, 4.5},
                                             {44100, 650, 20},
                                             {44100, 2756, 9.8},
                                             {44100, 22050, 0},
                                             {48000, 650, 1}}) {
        // All ones go in, so each bin holds its own weight afterwards.
        Signal power(rate == 8000 ? 512 : 2048, 1);
        acr_weighting_apply(acr_weighting_create(rate), power);
        const auto bin = std::lround(hertz * power.size() / rate);
        // The small constant leaves some tolerance where the expected weight is 0.
        EXPECT_NEAR(power[bin], weight, 0.02 * weight + 1e-9) << hertz << " Hz at " << rate;
        EXPECT_EQ(power[power.size() - bin], power[bin]);
    }
}

TEST(AcrFft, IsTheDirectTransformInHalfComplexOrderAndInverts) {
    for (const std::uint32_t n : {8U, 512U}) {
        const Signal samples = randomValues(n);
        Signal expected(n);
        for (std::size_t k = 0; k < n; ++k) {
            double sum = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double angle = 2 * pi * k * i / n;
                // Above the middle, the sine sum at k equals the imaginary part of bin n - k,
                // because sin(2 * pi * k * i / n) changes sign when k becomes n - k.
                sum += samples[i] * (k <= n / 2 ? std::cos(angle) : std::sin(angle));
            }
            // The forward transform already divides by n, so the inverse gives the samples back
            // without further scaling.
            expected[k] = sum / n;
        }
        AcrFft fft(n);
        Signal values = samples;
        acr_fft_forward(fft, values);
        EXPECT_THAT(values, Pointwise(FloatNear(1e-6), expected));
        acr_fft_inverse(fft, values);
        EXPECT_THAT(values, Pointwise(FloatNear(1e-6), samples));
    }
}

TEST(SpectralHistory, FluxComparesTheNewerRunWithTheOlder) {
    SpectralHistory history(2, 2);
    Signal fluxes;
    for (const float power : {1.0F, 4.0F, 9.0F, 0.0F, 100.0F}) {
        // The third value lies beyond the two bins of the history and must not count.
        acr_history_store(history, Signal{power, 1, 99});
        fluxes.push_back(acr_history_flux(history));
    }
    // The flux compares sums of square roots over two frames. At the third step the first bin
    // gives (2 + 3) - (0 + 1) = 4 and the second 2 - 1 = 1. At the fourth it gives (3 + 0) - (1 +
    // 2) = 0.
    EXPECT_THAT(fluxes, ElementsAre(1 + 1, 3 + 2, 4 + 1, 0, 5));
}

TEST(AcrEntropy, IsLoweredOnlyByOneOrTwoPeaksThatStandOut) {
    struct Case {
        const char* name;
        Signal magnitudes;
        float entropy;
    };
    // The entropy is divided by log2 of the number of values, so two equal values among 8 give 1 /
    // 3. One or two clear peaks then take off 0.12, which can make the result negative. Three
    // peaks, a peak of 0.8 or a largest value in first place leave it as it is.
    Case cases[] = {
        {"nothing", Signal(16), 0},
        {"flat", Signal(16, 0.5F), 1},
        {"largest first", {1, 0, 0, 1, 0, 0, 0, 0}, 1 / 3.0F},
        {"one peak", {0, 1, 0, 0, 0, 0, 0, 0}, -0.12F},
        {"two peaks", {0, 1, 0, 1, 0, 0, 0, 0}, 1 / 3.0F - 0.12F},
        {"three peaks", {0, 1, 0, 1, 0, 1, 0, 0}, std::log2(3.0F) / 3},
        {"a low peak", {0, 0.8F, 0, 0, 0, 0, 0, 0}, 0},
        {"one peak among many", {0, 1, 0.7F, 0.7F, 0.7F, 0.7F, 0, 0}, 0.7680F},
        {"two peaks among a few", {0, 1, 0.7F, 1, 0.7F, 0.7F, 0, 0}, 0.7663F - 0.12F},
    };
    for (auto& [name, magnitudes, entropy] : cases) {
        EXPECT_NEAR(acr_entropy(magnitudes), entropy, 1e-3) << name;
    }
}

TEST(FastDct, IsTheDirectTransform) {
    // The order is the base 2 logarithm of the length, and a length of 1 is refused with a null
    // result.
    EXPECT_EQ(fdct_create(0), nullptr);
    for (const std::uint32_t order : {1U, 2U, 3U, 6U}) {
        const std::uint32_t n = 1U << order;
        const Signal input = randomValues(n);
        for (const bool scale : {false, true}) {
            Signal output = input;
            fdct_transform(*fdct_create(order), output, scale);
            for (std::size_t k = 0; k < n; ++k) {
                double sum = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    sum += input[i] * std::cos(pi * (2 * i + 1) * k / (2 * n));
                }
                // The first coefficient is weighted by sqrt(0.5) with or without scaling, and the
                // scale adds 2 / n to them all.
                const double factor = (scale ? 2.0 / n : 1) * (k == 0 ? std::sqrt(0.5) : 1);
                EXPECT_NEAR(output[k], factor * sum, 1e-4) << k << " of " << n;
            }
        }
    }
}

TEST(Cepstrum, OfOneBinIsTheCosinesOfItsTwoFilters) {
    // Bin 14 is a third of the way from the peak of filter 7 to that of filter 8.
    Signal spectrum(2048);
    spectrum[14] = 3.0F / 2048;
    // The two entries are the real and imaginary parts of bin 14. Multiplied by 2048 they are 3
    // and 4, so the energy is 9 + 16 = 25.
    spectrum[2048 - 14] = 4.0F / 2048;
    const Cepstrum cepstrum = CepstrumAnalyzer().analyze(spectrum);

    for (std::size_t k = 1; k <= kCepstrumSize; ++k) {
        const auto term = [k](int filter, double energy) {
            // Energies are taken relative to a floor of 1e-7, so filters that received nothing
            // contribute log(1) = 0 and two terms are enough.
            return 2 * std::log(energy / 1e-7) * std::cos(pi * (2 * filter + 1) * k / 128);
        };
        // The nearer filter 7 gets two thirds of the energy and filter 8 one third. The
        // coefficients start at k = 1, so the sum over all filters is left out.
        EXPECT_NEAR(cepstrum[k - 1], term(7, 25 * 2 / 3.0) + term(8, 25 / 3.0), 1e-3) << k;
    }
}

}  // namespace
}  // namespace zpsdk::acr
