#include "qelt/qelt_fingerprint/engines/acr/mixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/elementary.h"
#include "platform/float_mode.h"

namespace zpsdk::acr {
namespace {

// The weighted likelihoods of one frame under the components, relative to the largest of them.
struct Likelihoods {
    PerComponent relative{};
    float relativeSum = 0;
    float largestLog = 0;
};

// `logNormalizer` is the constant of the density, which posteriors can do without.
Likelihoods likelihoodsOf(const Cepstrum& frame, const Mixture& mixture,
                          const PerCoefficient& means, float logNormalizer) {
    PerComponent distances{};
    for (std::size_t d = 0; d < kCepstrumSize; ++d) {
        for (std::size_t k = 0; k < kMixtureComponents; ++k) {
            const float offset = frame[d] - means[d][k];
            distances[k] +=
                mixture.halfLogVariances[d][k] + offset * offset / mixture.twiceVariances[d][k];
        }
    }
    PerComponent logs;
    for (std::size_t k = 0; k < kMixtureComponents; ++k) {
        logs[k] = mixture.logWeights[k] - logNormalizer - distances[k];
    }

    Likelihoods likelihoods{.largestLog = std::ranges::max(logs)};
    for (std::size_t k = 0; k < kMixtureComponents; ++k) {
        likelihoods.relative[k] = platform::exp(logs[k] - likelihoods.largestLog);
        likelihoods.relativeSum += likelihoods.relative[k];
    }
    return likelihoods;
}

}  // namespace

Mixture::Mixture(const MixtureTable& table) {
    const platform::FloatModeGuard floatMode;
    for (std::size_t k = 0; k < kMixtureComponents; ++k) {
        logWeights[k] = platform::log(table[k].weight);
        for (std::size_t d = 0; d < kCepstrumSize; ++d) {
            means[d][k] = table[k].means[d];
            halfLogVariances[d][k] = platform::log(table[k].variances[d]) / 2;
            twiceVariances[d][k] = 2 * table[k].variances[d];
        }
    }
}

PerComponent posteriorsOf(const Cepstrum& frame, const Mixture& mixture) {
    Likelihoods likelihoods = likelihoodsOf(frame, mixture, mixture.means, 0);
    for (float& likelihood : likelihoods.relative) {
        likelihood /= likelihoods.relativeSum;
    }
    return likelihoods.relative;
}

PerCoefficient acr_gmm_adapt_means(const Mixture& mixture, std::span<const Cepstrum> frames,
                                   float relevance) {
    PerComponent counts;
    counts.fill(relevance);
    PerCoefficient sums = mixture.means;
    for (PerComponent& row : sums) {
        std::ranges::for_each(row, [relevance](float& sum) { sum *= relevance; });
    }

    for (const Cepstrum& frame : frames) {
        const PerComponent posteriors = posteriorsOf(frame, mixture);
        std::ranges::transform(counts, posteriors, counts.begin(), std::plus());
        for (std::size_t d = 0; d < kCepstrumSize; ++d) {
            for (std::size_t k = 0; k < kMixtureComponents; ++k) {
                sums[d][k] += posteriors[k] * frame[d];
            }
        }
    }

    for (PerComponent& row : sums) {
        std::ranges::transform(row, counts, row.begin(), std::divides());
    }
    return sums;
}

float acr_gmm_average_loglik(const Mixture& mixture, const PerCoefficient& means,
                             std::span<const Cepstrum> frames) {
    const float logNormalizer = kCepstrumSize / 2.0F * platform::log(2 * std::numbers::pi_v<float>);
    float sum = 0;
    for (const Cepstrum& frame : frames) {
        const Likelihoods likelihoods = likelihoodsOf(frame, mixture, means, logNormalizer);
        sum += likelihoods.largestLog + platform::log(likelihoods.relativeSum);
    }
    return sum / static_cast<float>(frames.size());
}

}  // namespace zpsdk::acr
