/*
 * Runs blocks of samples through second-order recursive filters, alone or chained. A biquad
 * carries its last two inputs and outputs from one call to the next, so a stream can be cut into
 * blocks of two or more samples. A series owns clones of its stages and feeds each one's output to
 * the next.
 */
#include "qelt/qelt_fingerprint/audizzle/filters.h"

#include <cmath>
#include <limits>

#include "qelt/qelt_fingerprint/audizzle/exceptions.h"

namespace audizzle {
namespace {

float withoutDenormal(float value) {
    return std::abs(value) < std::numeric_limits<float>::min() ? 0 : value;
}

}  // namespace

BiquadFilter::BiquadFilter(std::span<const float, 3> b, std::span<const float, 3> a)
    : b_{b[0], b[1], b[2]}, a_{a[0], a[1], a[2]} {}

std::uint64_t BiquadFilter::filter(float* out, const float* in, std::size_t n) {
    if (out == nullptr || in == nullptr) {
        throw InvalidArgument("Null pointer to sample array");
    }
    if (out == in) {
        throw InvalidArgument("Cannot perform inplace filtering");
    }
    if (n < 2) {
        throw LengthError("Cannot filter blocks of less than 2 samples");
    }
    const auto [b0, b1, b2] = b_;
    const auto [a0, a1, a2] = a_;
    History past = history_;
    for (std::size_t i = 0; i < n; ++i) {
        const float x = in[i];
        const float y = (b0 * x + b1 * past.x1 + b2 * past.x2 - a1 * past.y1 - a2 * past.y2) / a0;
        past = {x, past.x1, y, past.y1};
        out[i] = y;
    }
    // Only the carried outputs are flushed, once per block. In silence the feedback would
    // otherwise decay through denormals, which many processors handle slowly.
    history_ = {past.x1, past.x2, withoutDenormal(past.y1), withoutDenormal(past.y2)};
    return 0;
}

std::unique_ptr<Filter> BiquadFilter::clone() const {
    return std::make_unique<BiquadFilter>(*this);
}

FilterSeries::FilterSeries(const FilterSeries& other) : Filter(other) {
    for (const auto& stage : other.filters_) {
        addFilter(*stage);
    }
}

void FilterSeries::addFilter(const Filter& filter) {
    filters_.push_back(filter.clone());
}

void FilterSeries::reset() {
    for (const auto& stage : filters_) {
        stage->reset();
    }
}

std::uint64_t FilterSeries::filter(float* out, const float* in, std::size_t n) {
    // Sized before any stage runs; the old contents need not survive.
    if (n > scratch_.size()) {
        scratch_ = Array(n);
    }
    const float* latest = in;
    // Targets alternate out, scratch_, out, so no stage filters in place. After two stages the
    // result lies in scratch_, and with no stages it is still the input; the final copy serves
    // both.
    bool intoOut = true;
    for (const auto& stage : filters_) {
        float* target = intoOut ? out : scratch_.data();
        stage->filter(target, latest, n);
        latest = target;
        intoOut = !intoOut;
    }
    if (latest != out) {
        copy(out, latest, n);
    }
    return 0;
}

std::unique_ptr<Filter> FilterSeries::clone() const {
    return std::make_unique<FilterSeries>(*this);
}

}  // namespace audizzle
