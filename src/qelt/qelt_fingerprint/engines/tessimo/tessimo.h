// The Tessimo engine: one fingerprint of 30 values for the first 14 seconds of signal in a stream.
// docs/formats/tessimo.md says what the values mean.
//
// Nothing here throws, and a null engine is a bad argument. One thread at a time may use an engine.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "qelt/qelt_fingerprint/engines/tessimo/config.h"
#include "qelt/qelt_fingerprint/engines/tessimo/sample_converter.h"

namespace zpsdk::tessimo {

enum class TessimoStatus : std::uint32_t {
    ok = 0,
    complete = 1,    // the fingerprint can be read, and no more audio is taken
    collecting = 2,  // too few frames for a fingerprint so far
    badArgument = 3,
    outOfMemory = 4,
    minimumReached = 5,   // a fingerprint can be read, but more audio would still go into it
    skippingSilence = 6,  // too little signal so far
};

class TessimoEngine;

TessimoStatus tessimo_destroy(TessimoEngine* engine);

struct EngineDeleter {
    void operator()(TessimoEngine* engine) const { tessimo_destroy(engine); }
};
using EnginePtr = std::unique_ptr<TessimoEngine, EngineDeleter>;

// Any number of channels but 0 will do. With the default configuration, which is copied, so will
// the rates from 87 Hz to 11.2896 MHz, save a few above 500 kHz whose filter would be too long.
TessimoStatus tessimo_create(std::uint32_t channels, std::uint32_t sampleRate,
                             TessimoSampleFormat format, const TessimoConfig& config,
                             EnginePtr& engine);

// Starts a new stream.
TessimoStatus tessimo_reset(TessimoEngine* engine);

// Takes one or more whole frames at any address, and returns how far the stream has come. Where the
// leading silence ends may differ by half the detector's window with the way the writes are cut.
TessimoStatus tessimo_write(TessimoEngine* engine, std::span<const std::uint8_t> pcm);

TessimoStatus tessimo_get_fingerprint_size(const TessimoEngine* engine, std::uint32_t& bytes);

// Gives the values as 16-bit little-endian numbers, the leading silence to the nearest millisecond,
// and the duration. The result is `collecting` while there is no fingerprint.
TessimoStatus tessimo_get_fingerprint(TessimoEngine* engine, std::span<std::uint8_t> buffer,
                                      std::uint32_t& offsetMs, std::uint32_t& durationMs);

// The leading silence and the analysed audio so far, rounded down. 0 for a null engine.
std::uint32_t tessimo_get_offset_ms(const TessimoEngine* engine);
std::uint32_t tessimo_get_duration_ms(const TessimoEngine* engine);

const char* tessimo_get_name();
const char* tessimo_get_version();

}  // namespace zpsdk::tessimo
