#include "qelt/qelt_fingerprint/engines/acr/prefilter.h"

namespace zpsdk::acr {
namespace {

constexpr AcrPrefilter kHighPassAt8000{{{
    {0.983038F, -1.966075F, 0.983038F, -1.964134F, 0.968017F},
    {0.956543F, -1.913086F, 0.956543F, -1.911197F, 0.914976F},
    {0.941887F, -1.883774F, 0.941887F, -1.881914F, 0.885634F},
}}};

constexpr AcrPrefilter kBandPassAt44100{{{
    {0.166659F, 0.211971F, 0.166659F, -1.314072F, 0.733112F},
    {0.166659F, -0.333317F, 0.166659F, -1.994482F, 0.994613F},
    {0.692511F, 0, -0.692511F, -1.683538F, 0.690693F},
}}};

float step(FilterSection& section, float x) {
    const float w = x - section.a1 * section.w1 - section.a2 * section.w2;
    const float y = section.b0 * w + section.b1 * section.w1 + section.b2 * section.w2;
    section.w2 = section.w1;
    section.w1 = w;
    return y;
}

}  // namespace

AcrPrefilter acr_prefilter_create(std::uint32_t sampleRate) {
    switch (sampleRate) {
        case 8000: return kHighPassAt8000;
        case 44100: return kBandPassAt44100;
        default: return {};
    }
}

void acr_prefilter_run(AcrPrefilter& filter, std::span<const float> in, std::span<float> out) {
    // A copy can stay in registers, since `out` can't overlap it.
    auto [first, second, third] = filter.sections;
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = step(third, step(second, step(first, in[i])));
    }
    filter.sections = {first, second, third};
}

}  // namespace zpsdk::acr
