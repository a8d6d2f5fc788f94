// Finds where the leading silence ends, and whether enough signal has followed it.
//
// A sample is loud when the latest samples stray far enough from their mean, on average.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/engines/tessimo/config.h"

namespace zpsdk::tessimo {

class TessimoSignalDetector {
public:
    // Throws std::bad_alloc.
    explicit TessimoSignalDetector(const TessimoConfig& config);

    void reset();

    // Returns how many of the first samples are leading silence. The signal starts half a window
    // before its first loud sample, but never in an earlier call. No sample is beyond a few times
    // kMaxLevel.
    std::size_t run(std::span<const float> samples);

    [[nodiscard]] bool heardEnough() const { return loudSamples_ >= kEnoughLoudSamples; }

private:
    static constexpr std::uint32_t kEnoughLoudSamples = 1105;  // 0.1 s

    struct Entry {
        std::int64_t value = 0;
        std::int64_t deviation = 0;
    };

    void fillWindow(std::span<const float> samples);

    // Moves the window on by this sample, and tells whether it is loud.
    bool push(float sample);

    [[nodiscard]] std::int64_t meanOf(std::int64_t sum) const;

    std::int64_t height_;
    std::int64_t clip_;
    std::vector<Entry> window_;
    Entry sums_;
    std::size_t position_ = 0;
    bool filled_ = false;
    std::uint32_t loudSamples_ = 0;
};

}  // namespace zpsdk::tessimo
