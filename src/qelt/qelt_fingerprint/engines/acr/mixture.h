// A mixture of Gaussians with diagonal covariances over cepstra, whose means can be adapted to a
// stretch of audio.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "qelt/qelt_fingerprint/engines/acr/cepstrum.h"

namespace zpsdk::acr {

constexpr std::size_t kMixtureComponents = 32;

struct MixtureComponent {
    float weight;
    Cepstrum means;
    Cepstrum variances;
};

using MixtureTable = std::array<MixtureComponent, kMixtureComponents>;

// Speech and music in general, as tools/train_acr_model.sh learned them.
extern const MixtureTable kTrainedMixture;

// The components lie side by side, so that the loops over them vectorise.
using PerComponent = std::array<float, kMixtureComponents>;
using PerCoefficient = std::array<PerComponent, kCepstrumSize>;

struct Mixture {
    explicit Mixture(const MixtureTable& table);

    PerComponent logWeights;
    PerCoefficient means;
    PerCoefficient halfLogVariances;
    PerCoefficient twiceVariances;
};

// How much of the frame each component explains. The sum is 1.
PerComponent posteriorsOf(const Cepstrum& frame, const Mixture& mixture);

// The means, each moved towards the frames that its component explains. A mean's own value counts
// as much as `relevance` frames.
PerCoefficient acr_gmm_adapt_means(const Mixture& mixture, std::span<const Cepstrum> frames,
                                   float relevance);

// Of at least one frame, with `means` in place of the mixture's own.
float acr_gmm_average_loglik(const Mixture& mixture, const PerCoefficient& means,
                             std::span<const Cepstrum> frames);

}  // namespace zpsdk::acr
