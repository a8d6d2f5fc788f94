/*
 * Wraps the engine in functions that report a status instead of throwing std::bad_alloc. Each
 * checks its arguments before it touches the engine, and those that calculate hold a float mode
 * guard until they return. A caller creates an engine, writes PCM to it until the status changes,
 * fetches the fingerprint, then resets or destroys the engine.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/tessimo.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/float_mode.h"
#include "qelt/qelt_fingerprint/engines/tessimo/engine.h"

namespace zpsdk::tessimo {
namespace {

// 32 bits of milliseconds are 49 days. A stream that is silent for longer stays there.
std::uint32_t wholeMs(float milliseconds) {
    // Converting a float of 2^32 or more to 32 bits is undefined, so the comparison comes first.
    // NaN fails it too and gives the maximum.
    constexpr float kBeyondRange = 0x1p32F;
    return milliseconds < kBeyondRange ? static_cast<std::uint32_t>(milliseconds)
                                       : std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

TessimoStatus tessimo_create(std::uint32_t channels, std::uint32_t sampleRate,
                             TessimoSampleFormat format, const TessimoConfig& config,
                             EnginePtr& engine) {
    const platform::FloatModeGuard floatMode;
    const auto ratio = ratioOfRates(static_cast<float>(sampleRate), config.sampleRate);
    // On a bad argument `engine` keeps what it held. Running out of memory empties it.
    if (channels == 0 || bytesPerSample(format) == 0 || !ratio) {
        return TessimoStatus::badArgument;
    }
    try {
        // The new engine is built in full before it replaces an old one, so for a while both take
        // memory.
        engine.reset(std::make_unique<TessimoEngine>(channels, format, *ratio, config).release());
        return TessimoStatus::ok;
    } catch (const std::bad_alloc&) {
        engine.reset();
        return TessimoStatus::outOfMemory;
    }
}

TessimoStatus tessimo_destroy(TessimoEngine* engine) {
    // Takes ownership, so the engine is deleted on return and the pointer must not be used again.
    const std::unique_ptr<TessimoEngine> owner(engine);
    return owner != nullptr ? TessimoStatus::ok : TessimoStatus::badArgument;
}

TessimoStatus tessimo_reset(TessimoEngine* engine) {
    if (engine == nullptr) {
        return TessimoStatus::badArgument;
    }
    engine->reset();
    return TessimoStatus::ok;
}

TessimoStatus tessimo_write(TessimoEngine* engine, std::span<const std::uint8_t> pcm) {
    // The null check must come first, as bytesPerFrame() is called on the engine. A write must
    // hold whole frames: a frame split between two writes is refused, not joined.
    if (engine == nullptr || pcm.empty() || pcm.size() % engine->bytesPerFrame() != 0) {
        return TessimoStatus::badArgument;
    }
    try {
        const platform::FloatModeGuard floatMode;
        engine->write(pcm);
        return engine->status();
    } catch (const std::bad_alloc&) {
        return TessimoStatus::outOfMemory;
    }
}

TessimoStatus tessimo_get_fingerprint_size(const TessimoEngine* engine, std::uint32_t& bytes) {
    if (engine == nullptr) {
        return TessimoStatus::badArgument;
    }
    bytes = static_cast<std::uint32_t>(engine->valuesSize());
    return TessimoStatus::ok;
}

TessimoStatus tessimo_get_fingerprint(TessimoEngine* engine, std::span<std::uint8_t> buffer,
                                      std::uint32_t& offsetMs, std::uint32_t& durationMs) {
    if (engine == nullptr || buffer.size() < engine->valuesSize()) {
        return TessimoStatus::badArgument;
    }
    const platform::FloatModeGuard floatMode;
    const std::span<const std::uint16_t> values = engine->values();
    // Until there are values, the buffer and both times are left untouched.
    if (values.empty()) {
        return TessimoStatus::collecting;
    }
    // The values go out as 16-bit words in the machine's byte order. Copying bytes lets the buffer
    // lie at any address, and any excess length stays unwritten.
    std::memcpy(buffer.data(), values.data(), values.size_bytes());
    // The offset is rounded to the nearest millisecond here, but cut in tessimo_get_offset_ms:
    // 1234.75 gives 1235 here and 1234 there. The duration is cut in both places.
    offsetMs = wholeMs(engine->offsetMs() + 0.5F);
    durationMs = wholeMs(engine->durationMs());
    return TessimoStatus::ok;
}

std::uint32_t tessimo_get_offset_ms(const TessimoEngine* engine) {
    const platform::FloatModeGuard floatMode;
    // A null engine gives 0, which a caller can't tell from a real offset of 0.
    return engine != nullptr ? wholeMs(engine->offsetMs()) : 0;
}

std::uint32_t tessimo_get_duration_ms(const TessimoEngine* engine) {
    const platform::FloatModeGuard floatMode;
    return engine != nullptr ? wholeMs(engine->durationMs()) : 0;
}

const char* tessimo_get_name() {
    return "Tessimo";
}

const char* tessimo_get_version() {
    return "1.1";
}

}  // namespace zpsdk::tessimo
