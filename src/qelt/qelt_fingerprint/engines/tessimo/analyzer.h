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

struct TessimoAnalyzer {
    TessimoConfig config;
    float binWidthHz;
    HistogramEqualizer equalizer;
    TessimoResampler decimator;
    platform::AlignedVector<float> samples;
    platform::AlignedVector<float> spectrum;
    platform::DctPtr dct;
    platform::AlignedVector<std::uint8_t> dctWork;

    std::uint32_t framesToSkip;
    std::vector<TessimoFrameRecord> records;
    std::vector<std::uint16_t> values;
    bool valuesReady = false;
};

// Throws std::bad_alloc.
TessimoAnalyzer tessimo_analyzer_create(const TessimoConfig& config);

void tessimo_analyzer_reset(TessimoAnalyzer& analyzer);

// Throws std::bad_alloc when the frame is lost.
void tessimo_analyzer_process_frame(TessimoAnalyzer& analyzer, FramePieces frame);

std::size_t tessimo_analyzer_frame_count(const TessimoAnalyzer& analyzer);
bool tessimo_analyzer_has_minimum(const TessimoAnalyzer& analyzer);
bool tessimo_analyzer_is_complete(const TessimoAnalyzer& analyzer);

// In bytes.
std::size_t tessimo_analyzer_values_size(const TessimoAnalyzer& analyzer);

// The energy shares and then the variation shares. Empty before the minimum of frames, and when no
// band holds any energy.
std::span<const std::uint16_t> tessimo_analyzer_get_values(TessimoAnalyzer& analyzer);

}  // namespace zpsdk::tessimo
