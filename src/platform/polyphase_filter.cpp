/*
 * Turns a filter's taps into one window of weights per phase, so that each output is a single dot
 * product. The constructor lays the windows out once, and run() only reads them. The kernel does
 * the looping, while run() converts between the start of a window and its middle.
 */
#include "platform/polyphase_filter.h"

#include "platform/kernel_table.h"

namespace platform {
namespace {

// 40 taps in 2 phases reach back to age 39 / 2 = 19, which takes 32 weights when kMaxLanes is 16.
std::size_t windowLengthFor(std::size_t taps, std::size_t phases) {
    const std::size_t oldestAge = (taps - 1) / phases;
    return (oldestAge / kMaxLanes + 1) * kMaxLanes;
}

}  // namespace

PolyphaseFilter::PolyphaseFilter(std::span<const float> taps, std::uint32_t up, std::uint32_t down)
    : up_(up),
      down_(down),
      windowLength_(windowLengthFor(taps.size(), up)),
      weights_(up * windowLength_) {
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const std::size_t phase = i % up;
        const std::size_t age = i / up;
        // Age 0 is the newest input and goes last, since the kernel reads the source forwards.
        weights_[phase * windowLength_ + (windowLength_ - 1 - age)] = taps[i];
    }
}

PolyphaseFilter::Step PolyphaseFilter::run(std::span<const float> source,
                                           std::span<float> destination,
                                           std::uint32_t& phase) const {
    const PolyphaseTables tables{up_, down_, windowLength_, windowLength_, weights_.data()};

    // The kernel knows a window by its middle.
    const std::size_t firstMiddle = windowLength_ / 2 - 1;
    // For a window of 32 this is 15, and the kernel's last input is then 15 + 16 = 31.
    std::size_t middle = firstMiddle;
    const std::size_t produced =
        kernels().resample(tables, source.data(), source.size(), destination.data(),
                           destination.size(), middle, phase);
    return {.advance = middle - firstMiddle, .produced = produced};
}

}  // namespace platform
