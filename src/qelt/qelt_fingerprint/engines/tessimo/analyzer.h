// Measures the bands of each frame, and turns those records into the values of the fingerprint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/engines/tessimo/bands.h"
#include "qelt/qelt_fingerprint/engines/tessimo/config.h"
#include "qelt/qelt_fingerprint/engines/tessimo/frame_ring.h"
#include "qelt/qelt_fingerprint/engines/tessimo/histogram_equalizer.h"
#include "qelt/qelt_fingerprint/engines/tessimo/resampler.h"

namespace zpsdk::tessimo {

class TessimoAnalyzer {
public:
    // Throws std::bad_alloc.
    explicit TessimoAnalyzer(const TessimoConfig& config);

    void reset();

    // Throws std::bad_alloc when the frame is lost.
    void processFrame(FramePieces frame);

    [[nodiscard]] std::size_t frameCount() const { return records_.size(); }
    [[nodiscard]] bool hasMinimum() const { return frameCount() >= config_.minFrameCount; }
    [[nodiscard]] bool isComplete() const {
        return config_.frameCount != 0 && frameCount() >= config_.frameCount;
    }

    // In bytes.
    [[nodiscard]] std::size_t valuesSize() const { return std::span(values_).size_bytes(); }

    // The energy shares and then the variation shares. Empty before the minimum of frames, and when
    // no band holds any energy.
    std::span<const std::uint16_t> values();

private:
    void halveRate(std::span<const float> samples, std::span<float> halved);
    void transform(std::span<float> samples);

    TessimoConfig config_;
    float binWidthHz_;
    HistogramEqualizer equalizer_;
    TessimoResampler decimator_{Ratio{1, 2}};
    platform::AlignedVector<float> samples_;
    platform::AlignedVector<float> spectrum_;
    platform::DctPtr dct_;
    platform::AlignedVector<std::uint8_t> dctWork_;

    std::uint32_t framesToSkip_;
    std::vector<TessimoFrameRecord> records_;
    std::vector<std::uint16_t> values_;
    bool valuesReady_ = false;
};

}  // namespace zpsdk::tessimo
