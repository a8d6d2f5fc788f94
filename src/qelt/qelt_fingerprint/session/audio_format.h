// How a stream's bytes are to be read, and how much time they stand for.
#pragma once

#include <cstdint>

namespace zpsdk {

enum class SampleFormat : std::uint32_t {
    unknown = 0,
    unsigned8 = 1,
    signed16 = 2,  // little-endian
    float32 = 3,
    aLaw = 4,
    muLaw = 5,
};

constexpr std::uint64_t kMicrosecondsPerMs = 1'000;
constexpr std::uint64_t kMicrosecondsPerSecond = 1'000'000;

// As the documents give a time: rounded down, in 32 bits.
constexpr std::uint32_t wholeMs(std::uint64_t microseconds) {
    return static_cast<std::uint32_t>(microseconds / kMicrosecondsPerMs);
}

struct AudioFormat {
    [[nodiscard]] constexpr std::uint32_t bytesPerSample() const {
        switch (sampleFormat) {
            case SampleFormat::unsigned8:
            case SampleFormat::aLaw:
            case SampleFormat::muLaw: return 1;
            case SampleFormat::signed16: return 2;
            case SampleFormat::float32: return 4;
            default: return 0;
        }
    }

    [[nodiscard]] constexpr std::uint64_t bytesPerFrame() const {
        return std::uint64_t{bytesPerSample()} * channels;
    }

    [[nodiscard]] constexpr std::uint64_t bytesPerSecond() const {
        return bytesPerFrame() * sampleRate;
    }

    // Rounded down; 0 for a format that has no bytes per second.
    [[nodiscard]] constexpr std::uint64_t durationUs(std::uint64_t bytes) const {
        const std::uint64_t perSecond = bytesPerSecond();
        if (perSecond == 0) {
            return 0;
        }
        // In two parts, so that the product can't overflow on a long stream.
        return bytes / perSecond * kMicrosecondsPerSecond +
               bytes % perSecond * kMicrosecondsPerSecond / perSecond;
    }

    std::uint32_t sampleRate = 0;  // Hz
    SampleFormat sampleFormat = SampleFormat::unknown;
    std::uint32_t channels = 0;
};

}  // namespace zpsdk
