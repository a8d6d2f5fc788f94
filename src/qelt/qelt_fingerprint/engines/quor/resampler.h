// Brings 16-bit mono audio from one of eight rates down to the engine's 5512.5 Hz.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zpsdk::quor {

constexpr double kInternalRateHz = 5512.5;

bool isSupportedRate(std::uint32_t sampleRate);

class Resampler {
public:
    static constexpr std::size_t kMaxInput = 1024;  // samples in one call
    static constexpr std::size_t kShortFilter = 16;
    static constexpr std::size_t kLongFilter = 96;

    // The rate is a supported one.
    explicit Resampler(std::uint32_t sampleRate);

    // The outputs that fall due, at about 32768 times the input's level. They are valid until the
    // next call.
    std::span<const std::int32_t> process(std::span<const std::int16_t> samples);

    void reset();

private:
    // The filter's length is a constant in these, so that its loop vectorises.
    template <std::size_t kTaps>
    std::size_t makeOutputs(std::size_t inputCount);
    template <std::size_t kTaps>
    [[nodiscard]] std::int32_t quor_engine_next_sample(std::size_t newest) const;
    template <std::size_t kTaps>
    [[nodiscard]] std::int32_t quor_engine_interpolate_sample(std::size_t newest,
                                                              std::uint32_t phase) const;

    std::array<std::int16_t, kLongFilter> taps_{};  // Q15
    std::size_t tapCount_ = 0;

    // Time is counted in units of which an input sample has 441. An output has `period_` of them.
    std::uint32_t period_;
    std::uint32_t phase_ = 0;  // how long before its input sample the next output lies
    std::size_t due_ = 0;      // that input sample, counted from the start of the next call

    // The filter's history, then the new samples.
    std::array<std::int16_t, kLongFilter + kMaxInput> input_{};
    std::array<std::int32_t, kMaxInput> output_{};
};

}  // namespace zpsdk::quor
