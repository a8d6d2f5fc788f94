// The latest values of a series, and their statistics.
#pragma once

#include <cstddef>

#include "qelt/qelt_memory.h"

namespace zpsdk::acr {

struct AcrRing {
    HostVector<float> data;
    std::size_t position = 0;  // the next slot to write
};

// Full of zeros. The size is at least 1.
AcrRing acr_ring_create(std::size_t size);

void acr_ring_push(AcrRing& ring, float value);

// By age, where 0 is the newest, and by slot. Both wrap around.
float acr_ring_recent(const AcrRing& ring, std::size_t age);
float acr_ring_at(const AcrRing& ring, std::size_t slot);

// Of the `count` newest values; 0, or more than there are, means all. The spread is the root of the
// sum, not of the mean, of the squared deviations.
float acr_ring_mean(const AcrRing& ring, std::size_t count = 0);
float acr_ring_spread(const AcrRing& ring, std::size_t count = 0);

}  // namespace zpsdk::acr
