#include "qelt/qelt_fingerprint/audizzle/fifo.h"

#include <gmock/gmock.h>

#include "throws_error.h"

namespace audizzle {
namespace {

using test::throwsError;
using testing::ElementsAre;

constexpr float kSamples[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

std::span<const float> peeked(FIFO& fifo, std::size_t n) {
    return {fifo.peek(n), n};
}

TEST(Fifo, ShowsSamplesThatWrapAsOneArray) {
    FIFO fifo(8, 8);
    fifo.write(kSamples, 6);
    fifo.remove(4);
    fifo.write(kSamples, 5);
    EXPECT_EQ(fifo.getNumSamples(), 7U);
    EXPECT_THAT(peeked(fifo, 7), ElementsAre(5, 6, 1, 2, 3, 4, 5));
    fifo.remove(5);
    EXPECT_THAT(peeked(fifo, 2), ElementsAre(4, 5));

    fifo.reset();
    EXPECT_EQ(fifo.getNumSamples(), 0U);
    EXPECT_THAT(peeked(fifo, 2), ElementsAre(0, 0));
}

TEST(Fifo, IsFullAfterAnOverflowAndEmptyAfterAnUnderflow) {
    FIFO fifo(8, 4);
    EXPECT_TRUE(throwsError<OverflowError>([&] { fifo.write(kSamples, 9); }));
    EXPECT_EQ(fifo.getNumSamples(), fifo.getCapacity());
    EXPECT_TRUE(throwsError<RangeError>([&] { fifo.peek(5); }));
    EXPECT_TRUE(throwsError<UnderflowError>([&] { fifo.remove(9); }));
    EXPECT_EQ(fifo.getNumSamples(), 0U);
    fifo.write(kSamples, 2);
    EXPECT_THAT(peeked(fifo, 2), ElementsAre(1, 2));

    EXPECT_TRUE(throwsError<InvalidArgument>([&] { fifo.write(nullptr, 0); }));
    EXPECT_TRUE(throwsError<RangeError>([] { FIFO(2, 8).peek(5); }));
}

}  // namespace

}  // namespace audizzle
