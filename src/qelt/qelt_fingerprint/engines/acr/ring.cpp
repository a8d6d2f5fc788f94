#include "qelt/qelt_fingerprint/engines/acr/ring.h"

#include <cmath>

namespace zpsdk::acr {
namespace {

std::size_t limited(const AcrRing& ring, std::size_t count) {
    return count == 0 || count > ring.data.size() ? ring.data.size() : count;
}

template <typename Term>
float sumOfNewest(const AcrRing& ring, std::size_t count, Term term) {
    float sum = 0;
    std::size_t slot = ring.position;
    for (std::size_t i = 0; i < count; ++i) {
        slot = (slot == 0 ? ring.data.size() : slot) - 1;
        sum += term(ring.data[slot]);
    }
    return sum;
}

}  // namespace

AcrRing acr_ring_create(std::size_t size) {
    return {HostVector<float>(size)};
}

void acr_ring_push(AcrRing& ring, float value) {
    ring.data[ring.position] = value;
    ring.position = (ring.position + 1) % ring.data.size();
}

float acr_ring_recent(const AcrRing& ring, std::size_t age) {
    const std::size_t size = ring.data.size();
    return acr_ring_at(ring, ring.position + size - 1 - age % size);
}

float acr_ring_at(const AcrRing& ring, std::size_t slot) {
    return ring.data[slot % ring.data.size()];
}

float acr_ring_mean(const AcrRing& ring, std::size_t count) {
    count = limited(ring, count);
    return sumOfNewest(ring, count, [](float value) { return value; }) / static_cast<float>(count);
}

float acr_ring_spread(const AcrRing& ring, std::size_t count) {
    const float mean = acr_ring_mean(ring, count);
    const auto squaredDeviation = [mean](float value) { return (value - mean) * (value - mean); };
    return std::sqrt(sumOfNewest(ring, limited(ring, count), squaredDeviation));
}

}  // namespace zpsdk::acr
