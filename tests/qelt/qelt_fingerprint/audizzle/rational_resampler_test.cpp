/*
 * Checks conversion between sample rates by a fraction up / down. findRatio turns two rates into
 * that fraction, resamplerFor builds a resampler from it, and resampled feeds a signal through in
 * pieces and joins what comes out. Tones are compared with their formula at the new rate, and
 * noise cut in different ways with the same noise taken whole. A resampler keeps state between
 * calls to process, so it needs a reset before it takes another signal.
 */
#include "qelt/qelt_fingerprint/audizzle/rational_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "support/signals.h"
#include "throws_error.h"

namespace audizzle {
namespace {

using namespace std::chrono_literals;
using test::Signal;

struct Rates {
    std::uint32_t from;
    std::uint32_t to;
};

constexpr Rates kRates[] = {
    {44100, 5512}, {48000, 11025}, {8000, 5512}, {96000, 22050}, {8000, 22050}};

std::pair<std::uint32_t, std::uint32_t> ratioOf(Rates rates) {
    std::pair<std::uint32_t, std::uint32_t> ratio;
    RationalResampler::findRatio(rates.from, rates.to, ratio.first, ratio.second);
    return ratio;
}

RationalResampler resamplerFor(Rates rates) {
    const auto [up, down] = ratioOf(rates);
    return {up, down, 0};
}

Signal resampled(RationalResampler& resampler, const Signal& in, std::size_t piece) {
    Signal out;
    for (std::size_t done = 0; done < in.size(); done += piece) {
        const std::size_t n = std::min(piece, in.size() - done);
        // The room is an upper bound, so the count that process returns decides how much is kept.
        // Nothing is flushed at the end: the last inputs, about half a filter length, only serve
        // outputs before them.
        Signal room(resampler.getOutputSize(n));
        const std::uint64_t made = resampler.process(&in[done], n, room.data());
        out.insert(out.end(), room.data(), room.data() + made);
    }
    return out;
}

TEST(RationalResampler, FindsRatiosInLowestTerms) {
    // The exact fraction would be 1378 / 11025. The near and much simpler 1 / 8 is taken instead.
    EXPECT_EQ(ratioOf({44100, 5512}), std::pair(1U, 8U));
    EXPECT_EQ(ratioOf({11025, 5512}), std::pair(1U, 2U));
    EXPECT_EQ(ratioOf({48000, 5512}), std::pair(689U, 6000U));
    EXPECT_EQ(ratioOf({44100, 48000}), std::pair(160U, 147U));
}

TEST(RationalResampler, CountsItsFilterInInputSamples) {
    EXPECT_EQ(RationalResampler(1, 8, 0).getFilterLength(), 518U);
    EXPECT_EQ(RationalResampler(1, 8, 3).getOutputSize(512), 64U + 259 + 2);
    EXPECT_EQ(RationalResampler(1, 8, 1).getFilterLength(), 5182U);
    EXPECT_EQ(RationalResampler(1, 8, 2).getFilterLength(), 10252U);
    EXPECT_EQ(RationalResampler(689, 1000, 0).getFilterLength(), 95U);
}

TEST(RationalResampler, KeepsAToneInTimeAndStopsOneBeyondTheNewNyquistFrequency) {
    for (const Rates rates : kRates) {
        SCOPED_TRACE(rates.from);
        const auto [up, down] = ratioOf(rates);
        // This is the rate really reached, such as 44100 / 8 = 5512.5 rather than 5512. With the
        // nominal rate the expected phase would drift away from the output.
        const double outputRate = static_cast<double>(rates.from) * up / down;
        for (const double hertz : {1000.0, 0.501 * outputRate, 0.6 * outputRate}) {
            // Going from 8000 up to 22050, the two higher tones lie above half the input rate and
            // can't be represented in the input.
            if (2 * hertz > rates.from) {
                continue;
            }
            RationalResampler resampler = resamplerFor(rates);
            const Signal out = resampled(resampler, test::tone(hertz, 0.1s, rates.from, 1), 512);
            ASSERT_GT(out.size(), 500U);
            const double gain = hertz == 1000 ? 1 : 0;
            // The first outputs still feel the abrupt start of the tone and are passed over. The
            // rest must match within 53 dB below 1, about 0.0022, and in phase, so the delay of
            // the filter has to be made up for.
            for (std::size_t k = 200; k < out.size(); ++k) {
                const double expected =
                    gain * std::sin(2 * std::numbers::pi * hertz * k / outputRate);
                ASSERT_NEAR(out[k], expected, std::pow(10, -53.0 / 20)) << hertz << " Hz, " << k;
            }
        }
    }
}

TEST(RationalResampler, GivesTheSameOutputHoweverTheInputIsCutAndAfterAReset) {
    for (const Rates rates : kRates) {
        const Signal in = test::noise(0.1s, rates.from);
        RationalResampler resampler = resamplerFor(rates);
        const Signal whole = resampled(resampler, in, in.size());
        // Output k is due once k * down / up + length / 2 < the number of inputs.
        const auto [up, down] = ratioOf(rates);
        const double reach = static_cast<double>(resampler.getFilterLength()) / 2;
        // With 4410 inputs, a filter length of 518 and the ratio 1 / 8, (4410 - 259) / 8 =
        // 518.875, so outputs 0 to 518 are due, 519 in all.
        EXPECT_EQ(whole.size(), std::ceil((in.size() - reach) * up / down)) << rates.from;
        for (const std::size_t piece : {1, 7, 512}) {
            resampler.reset();
            EXPECT_EQ(resampled(resampler, in, piece), whole) << rates.from << " in " << piece;
        }
    }
}

TEST(RationalResampler, RefusesAbsurdRates) {
    for (const Rates rates : {Rates{0, 0}, {0, 5512}, {8000, 0}, {UINT32_MAX, 5512}}) {
        EXPECT_TRUE(test::throwsError<IPPError>([=] { resamplerFor(rates); })) << rates.from;
    }
}

}  // namespace

}  // namespace audizzle
