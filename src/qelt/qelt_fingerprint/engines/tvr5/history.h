// What a feature group remembers of the last hops, and the span of them that a record describes.
#pragma once

#include <array>
#include <cstddef>
#include <functional>

namespace zpsdk::tvr5 {

constexpr std::size_t kHistoryHops = 640;

// The span is the oldest part of the history. The rest gives a sound event the time to finish.
constexpr std::size_t kSpanHops = 512;
using SpanValues = std::array<float, kSpanHops>;

// Always full: the hops before the start of the stream are zeros.
template <typename Hop>
class History {
public:
    static constexpr std::size_t kNewest = kHistoryHops - 1;

    void push(const Hop& hop) {
        ring_[position_] = hop;
        position_ = ringIndex(1);
    }

    // In order of time, from 0 to kNewest.
    Hop& operator[](std::size_t time) { return ring_[ringIndex(time)]; }
    const Hop& operator[](std::size_t time) const { return ring_[ringIndex(time)]; }

    // The number of hops pushed, modulo kHistoryHops.
    [[nodiscard]] std::size_t position() const { return position_; }

    // One value of each hop of the span. `value` is a function of a hop, or a pointer to a member.
    template <typename Value>
    [[nodiscard]] SpanValues span(Value value) const {
        SpanValues values;
        for (std::size_t time = 0; time < kSpanHops; ++time) {
            values[time] = static_cast<float>(std::invoke(value, (*this)[time]));
        }
        return values;
    }

private:
    [[nodiscard]] std::size_t ringIndex(std::size_t time) const {
        const std::size_t index = position_ + time;
        return index < kHistoryHops ? index : index - kHistoryHops;
    }

    std::array<Hop, kHistoryHops> ring_{};
    std::size_t position_ = 0;
};

}  // namespace zpsdk::tvr5
