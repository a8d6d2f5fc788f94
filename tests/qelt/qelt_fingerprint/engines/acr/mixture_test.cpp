/*
 * Checks the adaptation and scoring of a mixture on a small table whose results can be worked out
 * by hand, and then that the trained table has positive variances and positive weights that add up
 * to 1.
 */
#include "qelt/qelt_fingerprint/engines/acr/mixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zpsdk::acr {
namespace {

Cepstrum filled(float value) {
    Cepstrum cepstrum;
    cepstrum.fill(value);
    return cepstrum;
}

TEST(Mixture, AdaptsTheComponentThatExplainsTheFramesAndScoresThem) {
    MixtureTable table;
    for (std::size_t k = 0; k < table.size(); ++k) {
        table[k] = {1.0F / kMixtureComponents, filled(100.0F * k), filled(4)};
    }
    const Mixture mixture(table);
    const std::vector frames(10, filled(205));

    // Frames of 205 lie nearest to component 2, whose mean is 200. With 40 as the weight of the
    // old mean it moves to (8000 + 2050) / 50 = 201, while component 3 stays at 300. The score
    // below thus uses a distance of 4.
    const PerCoefficient means = acr_gmm_adapt_means(mixture, frames, 40);
    EXPECT_FLOAT_EQ(means[14][2], (40 * 200 + 10 * 205) / 50.0F);
    EXPECT_FLOAT_EQ(means[14][3], 300);

    const double logDensity = -std::log(2 * std::numbers::pi * 4) / 2 - 4.0 * 4 / (2 * 4);
    EXPECT_NEAR(acr_gmm_average_loglik(mixture, means, frames), 15 * logDensity - std::log(32),
                1e-3);
}

TEST(Mixture, TheTrainedTableIsADistribution) {
    double weights = 0;
    for (const MixtureComponent& component : kTrainedMixture) {
        weights += component.weight;
        EXPECT_GT(component.weight, 0);
        EXPECT_GT(std::ranges::min(component.variances), 0);
    }
    EXPECT_NEAR(weights, 1, 1e-5);
}

}  // namespace
}  // namespace zpsdk::acr
