// The state of one stream, and the path that its audio takes. Callers use tessimo.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qelt/qelt_fingerprint/engines/tessimo/analyzer.h"
#include "qelt/qelt_fingerprint/engines/tessimo/frame_ring.h"
#include "qelt/qelt_fingerprint/engines/tessimo/resampler.h"
#include "qelt/qelt_fingerprint/engines/tessimo/signal_detector.h"
#include "qelt/qelt_fingerprint/engines/tessimo/tessimo.h"

namespace zpsdk::tessimo {

class TessimoEngine {
public:
    // Throws std::bad_alloc.
    TessimoEngine(std::uint32_t channels, TessimoSampleFormat format, Ratio ratio,
                  const TessimoConfig& config);

    void reset();

    // Takes whole frames. Throws std::bad_alloc, and the rest of the data is then lost.
    void write(std::span<const std::uint8_t> pcm);

    [[nodiscard]] TessimoStatus status() const;
    [[nodiscard]] std::size_t bytesPerFrame() const { return bytesPerSample(format_) * channels_; }
    [[nodiscard]] std::size_t valuesSize() const { return tessimo_analyzer_values_size(analyzer_); }

    // Empty while there is no fingerprint.
    std::span<const std::uint16_t> values();

    // The silence that was dropped, and the audio that the analysed frames cover.
    [[nodiscard]] float offsetMs() const { return toMs(droppedSamples_); }
    [[nodiscard]] float durationMs() const {
        return toMs(ring_.samplesIn(tessimo_analyzer_frame_count(analyzer_)));
    }

private:
    static constexpr std::size_t kConversionFrames = 4096;

    // The progress is in frames of `pcm` and samples of `room`.
    Progress convertAndResample(std::span<const std::uint8_t> pcm, std::span<float> room);

    // Moves what is not leading silence to the front, and returns its length.
    std::size_t dropLeadingSilence(std::span<float> samples);

    void analyze(FramePieces frame);
    void restartAnalysis();

    // There is no fingerprint before the gate opens.
    [[nodiscard]] bool gateOpen() const { return !skipInitialSilence_ || detector_.heardEnough(); }

    [[nodiscard]] float toMs(std::uint64_t samples) const;

    std::uint32_t channels_;
    TessimoSampleFormat format_;
    float targetRate_;
    bool skipInitialSilence_;

    std::array<float, kConversionFrames> converted_{};
    TessimoResampler resampler_;
    TessimoSignalDetector detector_;
    FrameRing ring_;
    TessimoAnalyzer analyzer_;

    std::uint64_t droppedSamples_ = 0;
    std::uint64_t keptSamples_ = 0;
};

}  // namespace zpsdk::tessimo
