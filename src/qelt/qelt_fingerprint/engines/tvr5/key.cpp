/*
 * Scores how well three chroma vectors fit major and minor profiles at each of the twelve tonics,
 * and turns the best score into a mode and a distance on the circle of fifths. scoresOf makes one
 * ByMode per vector, tvr5_estimate_key adds them tonic by tonic, and bestKey picks the winner.
 * Each vector has its own profiles, so the arguments must keep their order. Nothing is kept
 * between calls.
 */
#include "qelt/qelt_fingerprint/engines/tvr5/key.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace zpsdk::tvr5 {
namespace {

// Profiles go by the interval above the tonic, and scores by the tonic.
struct ByMode {
    Chroma major;
    Chroma minor;
};

constexpr ByMode kSumProfiles{
    {0.11095F, 0.02657F, 0.10511F, 0.02691F, 0.10734F, 0.07102F, 0.04143F, 0.12409F, 0.02983F,
     0.09841F, 0.03178F, 0.08475F},
    {0.12516F, 0.03265F, 0.09346F, 0.09721F, 0.03803F, 0.09501F, 0.03533F, 0.12269F, 0.07138F,
     0.04879F, 0.07706F, 0.04691F},
};
constexpr ByMode kPositionWeightedProfiles{
    {0.12559F, 0.01630F, 0.09747F, 0.01405F, 0.11091F, 0.05993F, 0.03046F, 0.13706F, 0.01649F,
     0.08138F, 0.01818F, 0.07607F},
    {0.13733F, 0.01833F, 0.08738F, 0.10284F, 0.02340F, 0.07639F, 0.02800F, 0.13158F, 0.05293F,
     0.03594F, 0.05786F, 0.03561F},
};
constexpr ByMode kSlowAverageProfiles{
    {0.14083F, 0.01824F, 0.08648F, 0.02103F, 0.11165F, 0.06504F, 0.02679F, 0.13950F, 0.02117F,
     0.06673F, 0.02688F, 0.07066F},
    {0.15360F, 0.02060F, 0.07803F, 0.07484F, 0.06116F, 0.06953F, 0.02741F, 0.14346F, 0.05231F,
     0.03112F, 0.04551F, 0.04847F},
};

ByMode scoresOf(const Chroma& chroma, const ByMode& profiles) {
    // Dividing by the root mean square takes out the scale, so that vectors accumulated in
    // different ways can be added with fixed weights. It needs a value other than 0, which
    // positive input ensures.
    const float energy = std::inner_product(chroma.begin(), chroma.end(), chroma.begin(), 0.0F);
    const float rootMeanSquare = std::sqrt(energy / kPitchClasses);
    std::array<float, 2 * kPitchClasses> twoOctaves;
    // With the chroma written twice in a row, no index has to wrap: tonic 10 and interval 5 read
    // entry 15, which is class 3.
    for (std::size_t k = 0; k < kPitchClasses; ++k) {
        twoOctaves[k] = twoOctaves[k + kPitchClasses] = chroma[k] / rootMeanSquare;
    }

    ByMode scores{};
    for (std::size_t tonic = 0; tonic < kPitchClasses; ++tonic) {
        for (std::size_t interval = 0; interval < kPitchClasses; ++interval) {
            scores.major[tonic] += twoOctaves[tonic + interval] * profiles.major[interval];
            scores.minor[tonic] += twoOctaves[tonic + interval] * profiles.minor[interval];
        }
    }
    return scores;
}

constexpr std::size_t kSharpsOfAMajor = 3;
constexpr std::size_t kSharpsOfAMinor = 0;

// A fifth up adds one sharp, so the tonic times 7 counts sharps modulo 12, starting from those of
// the key on A. C major is tonic 3, and 3 * 7 + 3 = 24 leaves 0. F major is tonic 8, and 59 leaves
// 11, which is as far as 1 the other way round.
float distanceOf(std::ptrdiff_t tonic, std::size_t sharpsOnA) {
    constexpr std::size_t kSemitonesPerFifth = 7;
    const std::size_t sharps =
        (static_cast<std::size_t>(tonic) * kSemitonesPerFifth + sharpsOnA) % kPitchClasses;
    return static_cast<float>(std::min(sharps, kPitchClasses - sharps));
}

// Ties go to the lower tonic, and to minor.
Key bestKey(const ByMode& scores) {
    const auto major = std::ranges::max_element(scores.major);
    const auto minor = std::ranges::max_element(scores.minor);
    if (*major > *minor) {
        return {.mode = 1, .distance = distanceOf(major - scores.major.begin(), kSharpsOfAMajor)};
    }
    return {.mode = -1, .distance = distanceOf(minor - scores.minor.begin(), kSharpsOfAMinor)};
}

}  // namespace

Keys tvr5_estimate_key(const Chroma& sum, const Chroma& positionWeightedSum,
                       const Chroma& slowAverage) {
    const ByMode ofSum = scoresOf(sum, kSumProfiles);
    const ByMode ofWeighted = scoresOf(positionWeightedSum, kPositionWeightedProfiles);
    const ByMode ofAverage = scoresOf(slowAverage, kSlowAverageProfiles);
    ByMode combined;
    for (std::size_t k = 0; k < kPitchClasses; ++k) {
        // The sum weighs as much as the other two together.
        combined.major[k] = 2 * ofSum.major[k] + ofWeighted.major[k] + ofAverage.major[k];
        combined.minor[k] = 2 * ofSum.minor[k] + ofWeighted.minor[k] + ofAverage.minor[k];
    }
    return {.recent = bestKey(combined), .overall = bestKey(ofSum)};
}

}  // namespace zpsdk::tvr5
