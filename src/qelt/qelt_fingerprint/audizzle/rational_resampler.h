// Resamples a stream by the fixed ratio up / down. Output k stands at input time k * down / up, and
// is made once the half filter length after it has arrived, however the input is cut into blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace audizzle {

// The ratio between two rates, in lowest terms. 5512 Hz stands for 5512.5 Hz when it comes from
// 11025, 22050 or 44100 Hz.
void findResampleRatio(std::uint32_t fromRate, std::uint32_t toRate, std::uint32_t& up,
                       std::uint32_t& down);

class RationalResamplerPImpl;

class RationalResampler {
public:
    // Quality 1 has a transition band a tenth as wide as that of quality 0, and quality 2 also has
    // a stop band at 100 dB in place of 54.5 dB. Any other value is quality 0. A filter that can't
    // be made is an IPPError.
    RationalResampler(std::uint32_t up, std::uint32_t down, std::uint32_t quality);
    RationalResampler(RationalResampler&&) noexcept;
    RationalResampler& operator=(RationalResampler&&) noexcept;
    virtual ~RationalResampler();

    static void findRatio(std::uint32_t fromRate, std::uint32_t toRate, std::uint32_t& up,
                          std::uint32_t& down) {
        findResampleRatio(fromRate, toRate, up, down);
    }

    // In input samples. That many zeros flush the filter.
    std::uint64_t getFilterLength() const;

    // The room that process() needs for so many inputs.
    std::uint64_t getOutputSize(std::size_t inputLength) const;

    // Returns the number of samples written.
    std::uint64_t process(const float* in, std::size_t n, float* out);

    void reset();

private:
    std::unique_ptr<RationalResamplerPImpl> impl_;
};

}  // namespace audizzle
