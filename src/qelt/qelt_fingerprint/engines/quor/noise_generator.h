// Words that stand in for silent frames, so that one silence doesn't match another.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zpsdk::quor {

using NoiseWords = std::array<std::uint32_t, 32>;

constexpr NoiseWords noiseWordsFrom(std::uint64_t seed) {
    NoiseWords words{};
    for (std::uint32_t& word : words) {
        seed = seed * 6364136223846793005 + 1442695040888963407;
        word = static_cast<std::uint32_t>(seed >> 32);
    }
    return words;
}

// Queries start from set A and everything else from set B. Stored fingerprints depend on both.
inline constexpr NoiseWords kNoiseSetA = noiseWordsFrom('A');
inline constexpr NoiseWords kNoiseSetB = noiseWordsFrom('B');

// A linear feedback shift register in each of the 32 bit positions.
class NoiseGenerator {
public:
    explicit NoiseGenerator(const NoiseWords& start) : words_(start) {}

    std::uint32_t quor_engine_next_random() {
        const auto at = [&](std::size_t ahead) { return words_[(position_ + ahead) % kSize]; };
        const std::uint32_t word = at(6) ^ at(4) ^ at(2) ^ at(1) ^ at(0) ^ at(kSize - 1);
        position_ = (position_ + kSize - 1) % kSize;
        words_[position_] = word;
        return word;
    }

private:
    static constexpr std::size_t kSize = NoiseWords().size();

    NoiseWords words_;
    std::size_t position_ = 0;
};

}  // namespace zpsdk::quor
