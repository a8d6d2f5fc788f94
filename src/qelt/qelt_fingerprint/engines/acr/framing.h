// How a stream is cut into half-overlapping frames, and what else depends on its sample rate.
#pragma once

#include <array>
#include <cstdint>

namespace zpsdk::acr {

struct Framing {
    [[nodiscard]] constexpr std::uint32_t hopSize() const { return frameSize / 2; }

    // Rounded down.
    [[nodiscard]] constexpr std::uint32_t framesPerSecond() const { return sampleRate / hopSize(); }

    // How many of the latest frames the class of the stream rests on: three seconds.
    [[nodiscard]] constexpr std::uint32_t recentFrames() const { return 3 * framesPerSecond() + 1; }

    [[nodiscard]] constexpr double seconds(std::int64_t frames) const {
        return static_cast<double>(frames) * hopSize() / sampleRate;
    }

    std::uint32_t sampleRate;  // Hz
    std::uint32_t frameSize;   // samples
};

struct RateProfile {
    Framing framing;
    std::uint32_t pitchTolerance;  // how far the lag of a steady pitch may move, in samples
    std::uint32_t musicFrames;     // a pitch that is steady for this long is music
    std::uint32_t fluxSamples;     // the flux compares two runs of fluxSamples / frameSize spectra
};

constexpr Framing kCdFraming{44100, 2048};

constexpr std::array<RateProfile, 7> kRateProfiles{{
    {{8000, 512}, 2, 3, 2000},
    {{11025, 512}, 3, 4, 2756},
    {{16000, 512}, 10, 4, 11025},
    {{22050, 2048}, 10, 4, 11025},
    {{32000, 2048}, 10, 4, 11025},
    {kCdFraming, 10, 4, 11025},
    {{48000, 2048}, 10, 5, 16000},
}};

// The whole number that is nearest to a value that isn't negative.
constexpr std::uint32_t nearest(double value) {
    const auto whole = static_cast<std::uint32_t>(value);
    return value - whole < 0.5 ? whole : whole + 1;
}

}  // namespace zpsdk::acr
