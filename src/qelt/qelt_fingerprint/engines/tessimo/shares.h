// The values of a fingerprint, from the records of its frames.
#pragma once

#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/engines/tessimo/bands.h"

namespace zpsdk::tessimo {

// Both write one share for each band. Together the shares make up `scale`, less what rounding down
// takes, or they are all 0. There are at least two records.

// How strong each band is over all frames.
void shareOutEnergy(std::span<const TessimoFrameRecord> records, std::uint32_t scale,
                    std::span<std::uint16_t> shares);

// How much each band's strength differs between frames.
void shareOutVariation(std::span<const TessimoFrameRecord> records, std::uint32_t scale,
                       std::span<std::uint16_t> shares);

}  // namespace zpsdk::tessimo
