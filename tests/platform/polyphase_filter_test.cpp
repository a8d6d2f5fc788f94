/*
 * Compares the polyphase filter, on every CPU path, with the slow method that it replaces: put up
 * - 1 zeros after each input, filter with all taps, and keep one value in down. Both the values
 * and their number have to agree.
 */
#include "platform/polyphase_filter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/on_every_path.h"

namespace platform {
namespace {

TEST(PolyphaseFilter, EqualsStuffingZerosFilteringAndDecimating) {
    const std::vector<float> taps = test::randomFloats(101, 1);
    const std::vector<float> source = test::randomFloats(400, 2);
    for (const auto& [up, down] : {std::pair{1U, 4U}, {3U, 7U}, {7U, 3U}}) {
        const PolyphaseFilter filter(taps, up, down);
        const std::vector<float> result = test::onEveryPath([&] {
            std::vector<float> outputs(1000);
            std::uint32_t phase = 0;
            // Cuts the buffer to what was written; the most expected, about 400 x 7 / 3 = 933,
            // fits in 1000.
            outputs.resize(filter.run(source, outputs, phase).produced);
            return outputs;
        });

        std::vector<double> stuffed(source.size() * up);
        for (std::size_t i = 0; i < source.size(); ++i) {
            stuffed[i * up] = source[i];
        }
        std::size_t count = 0;
        // Starts at the newest sample of the first full window, as the filter makes no output from
        // partial history.
        for (std::size_t at = (filter.windowLength() - 1) * up; at < stuffed.size(); at += down) {
            double expected = 0;
            for (std::size_t j = 0; j < taps.size() && j <= at; ++j) {
                expected += taps[j] * stuffed[at - j];
            }
            ASSERT_NEAR(result.at(count++), expected, 1e-5) << up << "/" << down;
        }
        EXPECT_EQ(result.size(), count);
    }
}

}  // namespace
}  // namespace platform
