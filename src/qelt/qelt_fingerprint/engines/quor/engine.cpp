/*
 * Turns a stream of audio bytes into sub-fingerprints and hands them to the configured callback.
 * Written bytes become mono samples, which are resampled and pushed into a ring that calls back
 * when a frame is due. A frame step then goes from spectrum to band energies to the change of
 * slope since the previous step, whose signs make the word. The resampler, the ring and the slopes
 * carry over from one write to the next, so data must come in stream order until a reset.
 */
#include "qelt/qelt_fingerprint/engines/quor/engine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "qelt/qelt_fingerprint/engines/quor/band_differences.h"
#include "qelt/qelt_fingerprint/engines/quor/resampler.h"

namespace zpsdk::quor {
namespace {

constexpr std::uint32_t kSilencePattern = 0x55555555;
constexpr std::uint32_t kLowSilenceThreshold = 256;
constexpr std::uint32_t kHighSilenceThreshold = 1024;

struct FrameGeometry {
    [[nodiscard]] std::size_t size() const { return std::size_t{1} << fftOrder; }

    unsigned fftOrder;
    std::size_t hop;
    double hopSeconds;
};

// An order of 11 gives 2048 samples, so with a hop of 64 neighbouring frames share 31/32 of them.
// The long frames double both numbers and keep that share.
constexpr FrameGeometry kShortFrames{11, 64, 64 / kInternalRateHz};
constexpr FrameGeometry kLongFrames{12, 128, 128 / kInternalRateHz};

}  // namespace

// The order of the members matters: the geometry is chosen from the copied configuration, and the
// ring, the spectrum and the band edges are then sized by it. The callback and its user data are
// used for as long as data is written.
struct QuorEngine {
    explicit QuorEngine(const QuorEngineConfig& accepted)
        : config(accepted),
          geometry(config.block_mode == BlockMode::ms6000 ? kLongFrames : kShortFrames),
          silenceThreshold(config.silence_option == SilenceOption::highThreshold
                               ? kHighSilenceThreshold
                               : kLowSilenceThreshold),
          resampler(config.sample_rate),
          ring(geometry.size(), geometry.hop),
          spectrum(geometry.fftOrder),
          bandEdges(geometry.size()),
          noise(config.noise_start != nullptr ? *config.noise_start : kNoiseSetA) {}

    const QuorEngineConfig config;
    const FrameGeometry geometry;
    const std::uint32_t silenceThreshold;

    // Scratch for one block of input. Its size is the most that the resampler takes at once.
    std::array<std::int16_t, Resampler::kMaxInput> mono{};
    Resampler resampler;
    SampleRing ring;
    PowerSpectrum spectrum;
    BandEdges bandEdges;
    SlopeHistory slopes;
    NoiseGenerator noise;

    // False while the slopes hold nothing that a frame could be compared with.
    bool havePreviousFrame = false;
    // Counts the frames that decimation skips too, whereas frameCount has only the reported ones.
    std::uint32_t decimationCounter = 0;
    std::uint32_t frameCount = 0;
};

namespace {

void fillSilence(QuorEngine& engine, SubFingerprint& frame) {
    const SilenceFill fill = engine.config.silence_fill;
    switch (fill) {
        case SilenceFill::zeroAndEmptyMask: frame.word = 0; break;
        case SilenceFill::pattern: frame.word = kSilencePattern; break;
        // Both kinds of noise end here. Each silent frame takes the next word, so the words depend
        // on how many silent frames came before.
        default: frame.word = engine.noise.quor_engine_next_random();
    }
    // A mask is emptied but never added, so a frame of the variant without one keeps none.
    if (frame.mask &&
        (fill == SilenceFill::noiseAndEmptyMask || fill == SilenceFill::zeroAndEmptyMask)) {
        frame.mask = 0;
    }
}

void quor_engine_frame_step(QuorEngine& engine) {
    const QuorEngineConfig& config = engine.config;
    const Powers powers = engine.spectrum.quor_engine_frame_spectrum(engine.ring);
    const BandEnergies energies = engine.bandEdges.sum(powers);
    // This has to run for silent and unreported frames as well, since the next frame is compared
    // with this one.
    const BandDifferences differences = engine.slopes.advance(energies);

    SubFingerprint frame{.word = signBits(differences)};
    if (config.variant == Variant::withMask) {
        frame.mask = quor_engine_select_bands(differences, config.quality);
    }
    frame.silent =
        quor_engine_frame_is_silent(energies, engine.geometry.fftOrder, engine.silenceThreshold);
    if (frame.silent) {
        fillSilence(engine, frame);
    }

    // The first frame is not reported, though it uses up a noise word if it is silent.
    if (std::exchange(engine.havePreviousFrame, true)) {
        // Counted before the call, so a callback that asks for the count finds its own frame
        // included, and the first reported frame is number 1.
        ++engine.frameCount;
        config.frame_callback(engine, frame, config.user_data);
    }
}

template <typename OnFrame>
void feed(QuorEngine& engine, ByteSpan data, OnFrame onFrame) {
    const QuorEngineConfig& config = engine.config;
    const std::size_t frameBytes = bytesPerFrame(config.sample_format, config.channels);
    // Bytes short of a whole frame are not kept for the next write: at 4 bytes a frame, a write of
    // 10 uses 8. Callers have to split the stream between frames.
    while (data.size() >= frameBytes) {
        const std::size_t count = std::min(data.size() / frameBytes, engine.mono.size());
        const std::span mono = std::span(engine.mono).first(count);
        readMono(data, config.sample_format, config.channels, mono);
        engine.ring.push(engine.resampler.process(mono), onFrame);
        data = data.subspan(count * frameBytes);
    }
}

}  // namespace

bool quor_engine_validate_config(const QuorEngineConfig& config) {
    // The long mode is tested apart from the range, so a value between ms3000 and ms6000 is
    // refused.
    const bool knownMode =
        (config.block_mode >= BlockMode::ms750 && config.block_mode <= BlockMode::ms3000) ||
        config.block_mode == BlockMode::ms6000;
    const bool knownVariant =
        config.variant == Variant::withMask || config.variant == Variant::withoutMask;
    const bool knownAudio = isSupportedRate(config.sample_rate) &&
                            (config.channels == 1 || config.channels == 2) &&
                            config.sample_format != SampleCoding::unknown &&
                            config.sample_format <= SampleCoding::muLaw;
    // The frame step calls the callback without a test, so it must be set. The quality is a number
    // of mask bits: 0 gives an empty mask and 32 a full one.
    return knownMode && knownVariant && knownAudio && config.frame_callback != nullptr &&
           config.quality <= kWordBits && config.silence_fill <= SilenceFill::pattern &&
           config.silence_option <= SilenceOption::highThreshold;
}

void quor_engine_destroy(QuorEngine* engine) {
    deleteHost(engine);
}

QuorEnginePtr quor_engine_create(const QuorEngineConfig& config) {
    if (!quor_engine_validate_config(config)) {
        return nullptr;
    }
    return QuorEnginePtr(makeHost<QuorEngine>(config).release());
}

void quor_engine_write(QuorEngine& engine, ByteSpan data) {
    feed(engine, data, [&] { quor_engine_frame_step(engine); });
}

void quor_engine_write_decimated(QuorEngine& engine, ByteSpan data, std::uint32_t step) {
    feed(engine, data, [&] {
        // Runs the first two frames of every `step`. With a step of 4 these are frames 0, 1, 4, 5
        // and so on, so frame 5 is compared with its direct neighbour, but frame 4 with frame 1.
        // The step must not be 0, and 1 or 2 skips nothing.
        if (engine.decimationCounter++ % step < 2) {
            quor_engine_frame_step(engine);
        }
    });
}

void quor_engine_reset(QuorEngine& engine) {
    engine.resampler.reset();
    engine.ring.reset();
    // With the slopes back at zero the next frame has no predecessor, so the flag below must fall
    // with them. The noise generator goes on from where it was.
    engine.slopes = {};
    engine.havePreviousFrame = false;
    engine.decimationCounter = 0;
    engine.frameCount = 0;
}

std::uint32_t quor_engine_frame_count(const QuorEngine& engine) {
    return engine.frameCount;
}

void quor_engine_clear_frame_count(QuorEngine& engine) {
    // Only the numbering starts again: the next frame is still compared with the one before it,
    // and is reported as number 1.
    engine.frameCount = 0;
}

double quor_engine_hop_seconds(const QuorEngine& engine) {
    // The time between two frames of the ring, which takes no account of frames skipped by
    // decimation.
    return engine.geometry.hopSeconds;
}

}  // namespace zpsdk::quor
