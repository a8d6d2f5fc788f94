// Filters that keep their history from block to block: the biquad, and a series of filters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "qelt/qelt_fingerprint/audizzle/arrays.h"

namespace audizzle {

class Filter {
public:
    virtual ~Filter() = default;

    // Forgets the history.
    virtual void reset() = 0;

    // Filters n samples and returns a status, which is 0.
    virtual std::uint64_t filter(float* out, const float* in, std::size_t n) = 0;

    // The same filter with no history, as is every copy.
    virtual std::unique_ptr<Filter> clone() const = 0;
};

// y[i] = (b0 x[i] + b1 x[i-1] + b2 x[i-2] - a1 y[i-1] - a2 y[i-2]) / a0, in single precision.
class BiquadFilter final : public Filter {
public:
    BiquadFilter(std::span<const float, 3> b, std::span<const float, 3> a);
    BiquadFilter(const BiquadFilter& other) : BiquadFilter(other.b_, other.a_) {}
    BiquadFilter& operator=(const BiquadFilter&) = delete;

    void reset() override { history_ = {}; }

    // A null array or filtering in place is an InvalidArgument, and n < 2 a LengthError.
    std::uint64_t filter(float* out, const float* in, std::size_t n) override;

    std::unique_ptr<Filter> clone() const override;

private:
    // The inputs and outputs one and two samples ago.
    struct History {
        float x1, x2, y1, y2;
    };

    std::array<float, 3> b_;
    std::array<float, 3> a_;
    History history_{};
};

// Runs its filters one after the other. With none, it copies.
class FilterSeries final : public Filter {
public:
    FilterSeries() = default;
    FilterSeries(const FilterSeries& other);
    FilterSeries& operator=(const FilterSeries&) = delete;

    // Appends a clone.
    void addFilter(const Filter& filter);

    void reset() override;

    // Allocates only for a block that is longer than any before.
    std::uint64_t filter(float* out, const float* in, std::size_t n) override;

    std::unique_ptr<Filter> clone() const override;

private:
    std::vector<std::unique_ptr<Filter>> filters_;
    Array scratch_;
};

}  // namespace audizzle
