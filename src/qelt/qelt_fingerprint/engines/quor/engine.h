// The QUOR engine: PCM in, and a 32-bit sub-fingerprint out for every hop of 11.6 or 23.2 ms.
//
// The words don't depend on how the audio is cut into writes. Only create allocates. One thread at
// a time may use an engine. Here and in the front ends, a create function returns null for a
// configuration that is not acceptable, and throws std::bad_alloc for lack of memory.
#pragma once

#include <cstdint>
#include <optional>

#include "qelt/qelt_fingerprint/engines/quor/noise_generator.h"
#include "qelt/qelt_fingerprint/engines/quor/sample_intake.h"

namespace zpsdk::quor {

// Named for the length of a query block. The last has frames of 4096 resampled samples and a hop of
// 128; to the engine the others are alike, with 2048 and 64.
enum class BlockMode : std::uint32_t { ms750 = 1, ms1500 = 2, ms3000 = 3, ms6000 = 6 };

enum class Variant : std::uint32_t { withMask = 0, withoutMask = 3 };

// What a silent frame yields.
enum class SilenceFill : std::uint32_t {
    noise = 0,
    noiseAndEmptyMask = 1,
    zeroAndEmptyMask = 2,
    pattern = 3,  // 0x55555555
};

// The higher threshold counts frames as silent that are up to 6 dB louder.
enum class SilenceOption : std::uint32_t { lowThreshold = 0, highThreshold = 1 };

struct SubFingerprint {
    std::uint32_t word = 0;
    std::optional<std::uint32_t> mask;  // the word's least reliable bits, if the variant has them
    bool silent = false;
};

struct QuorEngine;

// It must not throw, nor write to the engine.
using QuorFrameCallback = void (*)(const QuorEngine& engine, const SubFingerprint& frame,
                                   void* userData);

struct QuorEngineConfig {
    BlockMode block_mode = BlockMode::ms3000;
    std::uint32_t quality = 0;  // the bits set in each mask, up to 32
    Variant variant = Variant::withMask;
    SilenceFill silence_fill = SilenceFill::noise;
    std::uint32_t sample_rate = 0;  // 8000, 11025, 16000, 22050, 24000, 32000, 44100 or 48000
    SampleCoding sample_format = SampleCoding::unknown;
    std::uint32_t channels = 0;  // 1 or 2
    std::uint32_t carried = 0;   // never read by the engine
    QuorFrameCallback frame_callback = nullptr;
    void* user_data = nullptr;
    const NoiseWords* noise_start = nullptr;  // read during create; null is set A
    SilenceOption silence_option = SilenceOption::lowThreshold;
};

// `own` with the fields filled in that a front end passes on from its configuration as they stand:
// the quality, the silence fill, the audio, and the silence option where the front end has one.
template <typename FrontEndConfig>
QuorEngineConfig engineConfigOf(const FrontEndConfig& frontEnd, QuorEngineConfig own) {
    own.quality = frontEnd.quality;
    own.silence_fill = frontEnd.silence_fill;
    own.sample_rate = frontEnd.sample_rate;
    own.sample_format = frontEnd.sample_format;
    own.channels = frontEnd.channels;
    if constexpr (requires { frontEnd.silence_option; }) {
        own.silence_option = frontEnd.silence_option;
    }
    return own;
}

bool quor_engine_validate_config(const QuorEngineConfig& config);

void quor_engine_destroy(QuorEngine* engine);

using QuorEnginePtr = Owned<QuorEngine, quor_engine_destroy>;

QuorEnginePtr quor_engine_create(const QuorEngineConfig& config);

// Takes the whole frames of `data`, which may lie at any address. The first sub-fingerprint comes
// after a frame and a hop of audio.
void quor_engine_write(QuorEngine& engine, ByteSpan data);

// Analyses only the first two of every `step` hops; `step` is not 0. Only the second of such a pair
// is compared with its true neighbour.
void quor_engine_write_decimated(QuorEngine& engine, ByteSpan data, std::uint32_t step);

// Starts a new stream. The noise words go on where they were.
void quor_engine_reset(QuorEngine& engine);

// The sub-fingerprints since the last reset or clear, the one being reported included.
std::uint32_t quor_engine_frame_count(const QuorEngine& engine);
void quor_engine_clear_frame_count(QuorEngine& engine);

double quor_engine_hop_seconds(const QuorEngine& engine);

}  // namespace zpsdk::quor
