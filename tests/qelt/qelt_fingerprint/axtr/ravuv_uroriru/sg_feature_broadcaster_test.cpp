/*
 * Drives a feature broadcaster directly, with one echo module as its source and one recording
 * listener as its target, and no graph around them. Each processed value becomes module output,
 * collects in the broadcaster's buffer and reaches the listener when the buffer cannot take the
 * next output or at a flush.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_feature_broadcaster.h"

#include <gmock/gmock.h>

#include "probes.h"

namespace test {
namespace {

using testing::ElementsAre;

// The buffer holds five frames of one value each.
class FeatureBroadcaster : public testing::Test {
protected:
    void SetUp() override {
        broadcaster.setListener(&listener);
        ASSERT_EQ(broadcaster.initialize({.length = 1}), ESGStatus::success);
    }

    int process(float value) {
        const float* channel = &value;
        return static_cast<int>(broadcaster.processInput(&channel));
    }

    // The module and the listener are declared before the broadcaster that is given their
    // addresses, so they are destroyed after it.
    EchoModule module{slicesOf(1)};
    RecordingListener listener;
    CFeatureBroadcaster broadcaster{&module, 5, false};
};

TEST_F(FeatureBroadcaster, AnOutputIsNeverSplitBetweenBatches) {
    // Two frames per output fill four of the five places, and the next output does not fit into
    // the last one. So 1, 1, 2, 2 leave together, and the pair repeated at the flush forms the
    // batch of two.
    module.copiesPerOutput = 2;
    module.repeatsAtFlush = true;
    for (const float value : {1.0F, 2.0F, 3.0F, 4.0F}) {
        EXPECT_EQ(process(value), 0);
    }
    EXPECT_EQ(broadcaster.flush(), ESGStatus::success);
    EXPECT_THAT(listener.batchFrames, ElementsAre(4, 4, 2));
    EXPECT_THAT(listener.values, ElementsAre(1, 1, 2, 2, 3, 3, 4, 4, 4, 4));

    // Six frames exceed even an empty buffer.
    module.copiesPerOutput = 6;
    EXPECT_EQ(process(5), 23);
}

TEST_F(FeatureBroadcaster, AnOutputThatCouldNotBeReadIsNotDelivered) {
    EXPECT_EQ(process(1), 0);
    module.getOutputStatus = ESGStatus::moduleException;
    EXPECT_EQ(process(2), 27);
    // The flush still delivers the 1 that was buffered before the failed read.
    EXPECT_EQ(broadcaster.flush(), ESGStatus::success);
    EXPECT_THAT(listener.values, ElementsAre(1));
}

TEST_F(FeatureBroadcaster, AFailedFlushIsReportedEvenWhenItLeftOutput) {
    EXPECT_EQ(process(1), 0);
    module.repeatsAtFlush = true;
    module.flushStatus = ESGStatus::moduleException;
    EXPECT_EQ(broadcaster.flush(), ESGStatus::moduleException);
    EXPECT_THAT(listener.values, ElementsAre(1, 1));
}

TEST_F(FeatureBroadcaster, AModuleWithEmptyFramesIsNotRun) {
    // A length of 0 makes the echo module's frame 0 bytes long.
    EXPECT_EQ(broadcaster.initialize({.length = 0}), ESGStatus{16});
    EXPECT_EQ(process(1), 2);
}

}  // namespace
}  // namespace test
