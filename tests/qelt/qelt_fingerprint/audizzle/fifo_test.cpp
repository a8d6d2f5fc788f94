/*
 * Drives a queue of samples through write, remove, peek and reset and checks what it holds
 * afterwards. Samples join at the end and leave from the front, and peek shows the oldest ones as
 * one array even when they wrap. A write that is refused changes nothing, while removing too many
 * empties the queue. peeked copies what peek points at into a vector for the matchers.
 */
#include "qelt/qelt_fingerprint/audizzle/fifo.h"

#include <gmock/gmock.h>

#include <vector>

#include "throws_error.h"

namespace audizzle {
namespace {

using test::throwsError;
using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr float kSamples[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

std::vector<float> peeked(FIFO& fifo, std::size_t n) {
    const float* oldest = fifo.peek(n);
    return {oldest, oldest + n};
}

TEST(Fifo, ShowsSamplesThatWrapAsOneArray) {
    FIFO fifo(8, 8);
    fifo.write(kSamples, 6);
    fifo.remove(4);
    // Six written and four removed leave 5 and 6. Five more bring the total written to 11, past
    // the capacity of 8, so the samples held now wrap.
    fifo.write(kSamples, 5);
    EXPECT_EQ(fifo.getNumSamples(), 7U);
    EXPECT_THAT(peeked(fifo, 7), ElementsAre(5, 6, 1, 2, 3, 4, 5));
    fifo.remove(5);
    EXPECT_THAT(peeked(fifo, 2), ElementsAre(4, 5));

    fifo.reset();
    EXPECT_EQ(fifo.getNumSamples(), 0U);
    // peek is not bound by the count held: after a reset it still gives two values, and they must
    // be zeros rather than old samples.
    EXPECT_THAT(peeked(fifo, 2), ElementsAre(0, 0));
}

TEST(Fifo, AWriteThatDoesNotFitLeavesItAsItWas) {
    struct Case {
        std::vector<int> steps;  // a count above 0 writes as many of kSamples, one below 0 removes
        std::vector<float> held;
        std::size_t tooMany;
    };
    const Case cases[]{
        {{6}, {1, 2, 3, 4, 5, 6}, 4},
        {{6, -4, 5}, {5, 6, 1, 2, 3, 4, 5}, 2},
        {{}, {}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held.size() << " held");
        FIFO fifo(8, 8);
        for (const int step : c.steps) {
            step > 0 ? fifo.write(kSamples, step) : fifo.remove(-step);
        }
        EXPECT_TRUE(throwsError<OverflowError>([&] { fifo.write(kSamples, c.tooMany); },
                                               "FIFO sample buffer overflow"));
        EXPECT_EQ(fifo.getNumSamples(), c.held.size());
        EXPECT_THAT(peeked(fifo, c.held.size()), ElementsAreArray(c.held));

        // What fits goes on where the samples held end.
        const std::size_t room = 8 - c.held.size();
        fifo.write(kSamples, room);
        std::vector<float> full = c.held;
        full.insert(full.end(), kSamples, kSamples + room);
        EXPECT_THAT(peeked(fifo, 8), ElementsAreArray(full));
    }
}

TEST(Fifo, IsEmptyAfterAnUnderflowAndRefusesWhatItCannotDo) {
    FIFO fifo(8, 4);
    fifo.write(kSamples, 6);
    fifo.remove(4);
    EXPECT_TRUE(throwsError<UnderflowError>([&] { fifo.remove(3); }));
    EXPECT_EQ(fifo.getNumSamples(), 0U);
    fifo.write(kSamples, 2);
    EXPECT_THAT(peeked(fifo, 2), ElementsAre(1, 2));

    EXPECT_TRUE(throwsError<RangeError>([&] { fifo.peek(5); }));
    EXPECT_TRUE(throwsError<InvalidArgument>([&] { fifo.write(nullptr, 0); }));
    // Five is within the peek limit of 8 but above the capacity of 2, so the smaller bound
    // decides.
    EXPECT_TRUE(throwsError<RangeError>([] { FIFO(2, 8).peek(5); }));
}

}  // namespace

}  // namespace audizzle
