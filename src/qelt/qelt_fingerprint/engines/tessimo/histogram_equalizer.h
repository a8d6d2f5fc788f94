// Takes the level out of a frame: each sample becomes the share of the frame that is no higher than
// it, less the mean of those shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/engines/tessimo/frame_ring.h"

namespace zpsdk::tessimo {

class HistogramEqualizer {
public:
    // Throws std::bad_alloc.
    HistogramEqualizer(std::size_t frameSamples, std::size_t binCount);

    // The frame is finite. It is copied as it is when there are no bins, or when it is all but
    // flat.
    void equalize(FramePieces frame, std::span<float> result);

private:
    void sortIntoBins(FramePieces frame, float min, float range);
    void accumulateShares();

    std::vector<std::int32_t> binOfSample_;
    std::vector<std::uint32_t> histogram_;
    std::vector<float> shares_;
};

}  // namespace zpsdk::tessimo
