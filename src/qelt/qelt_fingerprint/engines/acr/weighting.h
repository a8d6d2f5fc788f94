// Weights that stress the band of a power spectrum in which pitch is looked for.
#pragma once

#include <cstdint>
#include <span>

#include "qelt/qelt_memory.h"

namespace zpsdk::acr {

struct AcrWeighting {
    HostVector<float> weights;  // laid out as acr_power_spectrum leaves a spectrum
};

// The power response of the pre-filter's last section; empty at a rate that has no pre-filter.
AcrWeighting acr_weighting_create(std::uint32_t sampleRate);

// Does nothing to a spectrum of another length than the weighting's.
void acr_weighting_apply(const AcrWeighting& weighting, std::span<float> power);

}  // namespace zpsdk::acr
