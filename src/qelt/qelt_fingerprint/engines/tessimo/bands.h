// What is done with the DCT of a frame: lifting its top, and measuring its bands.
#pragma once

#include <span>
#include <vector>

namespace zpsdk::tessimo {

struct BandLevel {
    float energy;  // the sum of the squares of the band's coefficients
    float rms;
};

using TessimoFrameRecord = std::vector<BandLevel>;

// Makes up for what halving the rate takes from the frequencies above 2320 Hz.
void liftTopBands(std::span<float> spectrum, float binWidthHz);

// The list holds each band's lower and upper edge in Hz. A band includes the bins of both. Throws
// std::bad_alloc.
TessimoFrameRecord measureBands(std::span<const float> spectrum, float binWidthHz,
                                std::span<const float> bandList);

}  // namespace zpsdk::tessimo
