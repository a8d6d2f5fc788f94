// The rules that make the class of a stream from those of its latest frames.
#pragma once

#include "qelt/qelt_fingerprint/engines/acr/result.h"

namespace zpsdk::acr {

// What the rules need to know of the newest frame.
struct FrameSummary {
    AudioClass audioClass = AudioClass::none;  // none before the first frame
    float energy = 0;
    float fluxSpread = 0;
};

AudioClass streamClassOf(const ClassRatios& ratios, const FrameSummary& newest);

}  // namespace zpsdk::acr
