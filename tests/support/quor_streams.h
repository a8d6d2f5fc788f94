// Audio that is the same bytes on every machine, and what the QUOR engine makes of a stream.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "qelt/qelt_fingerprint/engines/quor/engine.h"
#include "support/quor_formats.h"

namespace test {

// 16-bit samples of a triangle wave over noise, made with integers alone. The pitch and the level
// change every 3000 samples, and some of those stretches are faint.
inline Bytes integerTune(std::size_t samples) {
    Bytes bytes;
    std::uint32_t random = 1;
    std::uint32_t phase = 0;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::uint32_t note = i / 3000;
        random = random * 1664525 + 1013904223;
        phase = (phase + 700 + note * 397 % 1500) % 65536;
        const int triangle = std::abs(static_cast<int>(phase) - 32768) - 16384;
        const int noise = static_cast<int>(random >> 17) - 16384;
        const int sample = (triangle + noise) >> (note * 3 % 7);
        bytes.push_back(static_cast<std::uint8_t>(sample));
        bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
    return bytes;
}

// FNV-1a, a word at a time.
inline std::uint64_t digest(const Words& words) {
    std::uint64_t hash = 0xcbf29ce484222325;
    for (const std::uint32_t word : words) {
        hash = (hash ^ word) * 0x100000001b3;
    }
    return hash;
}

inline Words everyNth(std::span<const std::uint32_t> words, std::size_t step) {
    Words kept;
    for (std::size_t i = 0; i < words.size(); i += step) {
        kept.push_back(words[i]);
    }
    return kept;
}

// 16-bit mono at 8 kHz, which keeps the tests quick.
constexpr zpsdk::quor::QuorEngineConfig kTelephoneEngine{
    .quality = 8,
    .sample_rate = 8000,
    .sample_format = zpsdk::quor::SampleCoding::signed16,
    .channels = 1,
};

// An engine, and all that it has reported.
struct RecordingEngine {
    explicit RecordingEngine(zpsdk::quor::QuorEngineConfig config) {
        config.user_data = this;
        config.frame_callback = [](const auto& /*engine*/, const auto& frame, void* userData) {
            auto& self = *static_cast<RecordingEngine*>(userData);
            self.words.push_back(frame.word);
            if (frame.mask) {
                self.masks.push_back(*frame.mask);
            }
            self.silentFrames += frame.silent ? 1 : 0;
        };
        engine = quor_engine_create(config);
    }

    RecordingEngine(const zpsdk::quor::QuorEngineConfig& config, zpsdk::ByteSpan audio)
        : RecordingEngine(config) {
        quor_engine_write(*engine, audio);
    }

    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    zpsdk::quor::QuorEnginePtr engine;
    Words words;
    Words masks;
    std::size_t silentFrames = 0;
};

}  // namespace test
