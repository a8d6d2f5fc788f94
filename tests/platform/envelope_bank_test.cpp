/*
 * Checks a bank of band envelopes bit for bit against a plain scalar version. filtered runs one
 * biquad, and envelopeOf chains a band's sections, rectifies and smooths. The test expects the
 * bank to report, for each block and band, the largest envelope value within that block.
 */
#include "platform/envelope_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "on_every_path.h"

namespace platform {
namespace {

std::vector<float> filtered(const Biquad& f, std::vector<float> x) {
    // Two zeros in front stand for the samples before the start, so the filter begins at rest and
    // the loop needs no special case; they are dropped on return.
    x.insert(x.begin(), 2, 0.0F);
    std::vector<float> y(x.size());
    for (std::size_t i = 2; i < x.size(); ++i) {
        y[i] = f.b0 * x[i] + f.b1 * x[i - 1] + f.b2 * x[i - 2] - f.a1 * y[i - 1] - f.a2 * y[i - 2];
    }
    return {y.begin() + 2, y.end()};
}

std::vector<float> envelopeOf(std::vector<float> x, const BandFilter& band,
                              const Biquad& smoother) {
    for (const Biquad& section : band.sections) {
        x = filtered(section, x);
    }
    std::ranges::transform(x, x.begin(), [&](float value) { return std::abs(value * band.gain); });
    return filtered(smoother, x);
}

TEST(EnvelopeBank, GivesTheBitsOfOneBiquadAfterAnotherAcrossBlocks) {
    constexpr std::size_t kBlock = 37;
    constexpr std::size_t kBlocks = 20;
    const Biquad smoother{0.01F, 0.02F, 0.03F, -1.9F, 0.95F};
    std::vector<BandFilter> bands(7);
    std::uint32_t seed = 2;
    for (BandFilter& band : bands) {
        band.gain = 1 / static_cast<float>(seed);
        for (Biquad& section : band.sections) {
            const std::vector<float> r = test::randomFloats(4, seed++);
            // With a2 = 0.95 a biquad is stable while a1 stays within -1.95 .. 1.95, and r[3] in
            // -1 .. 1 keeps it within -1.9 .. 1.9.
            section = {r[0], r[1], r[2], 1.9F * r[3], 0.95F};
        }
    }
    const std::vector<float> samples = test::randomFloats(kBlock * kBlocks);

    const std::vector<float> peaks = test::onEveryPath([&] {
        EnvelopeBank bank(bands, smoother);
        // Leaves state behind for reset to clear: the reference starts from zero, so a remnant
        // would show in the first blocks.
        bank.follow(samples);
        bank.reset();
        std::vector<float> all;
        for (std::size_t block = 0; block < kBlocks; ++block) {
            const auto lanes = bank.follow({&samples[block * kBlock], kBlock});
            all.insert(all.end(), lanes.begin(), lanes.end());
        }
        return all;
    });

    for (std::size_t band = 0; band < bands.size(); ++band) {
        const std::vector<float> envelope = envelopeOf(samples, bands[band], smoother);
        for (std::size_t block = 0; block < kBlocks; ++block) {
            EXPECT_EQ(peaks[block * kBankLanes + band],
                      std::ranges::max(std::span(envelope).subspan(block * kBlock, kBlock)));
        }
    }
}

}  // namespace
}  // namespace platform
