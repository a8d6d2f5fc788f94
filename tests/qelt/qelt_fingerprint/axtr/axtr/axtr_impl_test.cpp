/*
 * Exercises the extractor as a state machine: containers are created and features attached, then
 * audio is begun, written and ended, and only then do the containers have data. The Extractor
 * helper wraps these calls around its member impl, while extract does a whole run on a new
 * instance. Several tests put an extractor through refusals, restarts, removals or failures and
 * then demand the same output as such an undisturbed run.
 */
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_impl.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <utility>

#include "extractor.h"
#include "support/allocations.h"
#include "support/feature_containers.h"

namespace axtr {
namespace {

using namespace test;
using enum EAXtrResult;

// Ids as in the table of the factory test. The tempo histogram has a period of about 4 seconds, so
// tests that use it for its data need long audio.
constexpr int kEnvelope = 44;
constexpr int kFlatness = 45;
constexpr int kTempo = 46;
constexpr int kChroma = 47;

TEST(Extractor, RefusesUnknownIdsAndHandles) {
    CAXtrImpl extractor;
    std::uint64_t handle = 0;
    // A refused request uses up no handle: the two containers created next get 1 and 2.
    EXPECT_EQ(extractor.createContainer(3, handle), unknownId);
    EXPECT_EQ(extractor.createContainer(kFexContainer, handle), success);
    EXPECT_EQ(extractor.createContainer(kFexContainer, handle), success);
    EXPECT_EQ(handle, 2U);

    EXPECT_EQ(extractor.attachFeature(-1, 1), unknownId);
    EXPECT_EQ(extractor.attachFeature(54, 1), unknownId);
    EXPECT_EQ(extractor.attachFeature(kEnvelope, 1), success);
    EXPECT_EQ(extractor.attachFeature(kEnvelope, 1), alreadyPresent);
    // Attachment counts per container, so the same feature may go to another one.
    EXPECT_EQ(extractor.attachFeature(kEnvelope, 2), success);
    EXPECT_EQ(extractor.detachFeature(kFlatness, 1), notPresent);

    EXPECT_EQ(extractor.destroyContainer(2), success);
    EXPECT_EQ(extractor.destroyContainer(2), unknownHandle);
    EXPECT_EQ(extractor.attachFeature(kEnvelope, 2), unknownHandle);
    EXPECT_EQ(extractor.detachFeature(kEnvelope, 2), unknownHandle);
    EXPECT_EQ(extractor.getContainerData(2), nullptr);
    // The handle of the destroyed container is not given out again, so a stale handle cannot reach
    // a newer container.
    EXPECT_EQ(extractor.createContainer(kFexContainer, handle), success);
    EXPECT_EQ(handle, 3U);
}

TEST(Extractor, ARefusedBeginLeavesNoStream) {
    struct Case {
        int container;
        int feature;
        std::uint32_t rate;
        std::uint32_t layout;
        std::uint32_t format;
        EAXtrResult result;
    };
    constexpr int kMidSide = 16;
    // In turn: a bad sample format, two bad layouts, a rate of zero, a rate that the chroma
    // feature does not take, a mid-side ratio asked of mono, and a chroma feature in a container
    // that does not accept it. The last three pass the general checks and fail only because of the
    // attached feature.
    for (const Case& c : {
             Case{kFexContainer, kEnvelope, 44100, kMonoLayout, 4, invalidArgument},
             {kFexContainer, kEnvelope, 44100, 0, kFloatSamples, unsupportedInput},
             {kFexContainer, kEnvelope, 44100, 12, kFloatSamples, unsupportedInput},
             {kFexContainer, kEnvelope, 0, kMonoLayout, kFloatSamples, unsupportedInput},
             {kChromaContainer, kChroma, 48000, kMonoLayout, kFloatSamples, unsupportedInput},
             {kAvfcContainer, kMidSide, 48000, kMonoLayout, kFloatSamples, unsupportedInput},
             // The ravuv uroriru has one code for all that a quantizer throws when it is announced.
             {kFexContainer, kChroma, 44100, kMonoLayout, kFloatSamples, outOfMemory},
         }) {
        Extractor extractor;
        const std::uint64_t handle = extractor.open(c.container, {c.feature});
        EXPECT_EQ(extractor.impl.beginAudio(c.rate, c.layout, c.format), c.result)
            << c.rate << " Hz, layout " << c.layout;
        // After the refusal the extractor must behave as if no stream had been begun, for write
        // and end alike.
        EXPECT_EQ(extractor.write(Bytes(4)), wrongState);
        EXPECT_EQ(extractor.impl.endAudio(), wrongState);
        EXPECT_EQ(extractor.bytes(handle), Bytes());
    }
}

TEST(Extractor, ARefusedWriteChangesNothing) {
    const Bytes pcm = pcm16(music(1s));
    Extractor extractor;
    const std::uint64_t handle = extractor.open(kFexContainer, {kEnvelope});
    // The state is checked before the arguments: the same call gives invalidArgument once a stream
    // is open.
    EXPECT_EQ(extractor.impl.writeAudio(nullptr, -1, 0), wrongState);

    ASSERT_EQ(extractor.begin(kStereoLayout), success);
    EXPECT_EQ(extractor.impl.writeAudio(nullptr, -1, 0), invalidArgument);
    // A null pointer is refused even with a size of zero, while a valid pointer with zero is
    // accepted.
    EXPECT_EQ(extractor.impl.writeAudio(nullptr, 0, 0), nullData);
    EXPECT_EQ(extractor.impl.writeAudio(pcm.data(), 0, 0), success);
    EXPECT_EQ(extractor.impl.writeAudio(pcm.data(), 6, 0), invalidArgument);
    // Accepted, yet the comparison at the end shows that it adds nothing to the audio.
    EXPECT_EQ(extractor.impl.writeAudio(pcm.data(), 1, 0), success);
    EXPECT_EQ(extractor.write(pcm), success);
    // Written audio stays invisible until endAudio has finished the container.
    EXPECT_EQ(extractor.bytes(handle), Bytes());
    EXPECT_EQ(extractor.impl.endAudio(), success);

    EXPECT_EQ(extractor.write(pcm), wrongState);
    EXPECT_EQ(extractor.impl.endAudio(), wrongState);
    EXPECT_EQ(extractor.bytes(handle), extract(kFexContainer, {kEnvelope}, pcm, kStereoLayout));
}

TEST(Extractor, BeginningAgainStartsAfresh) {
    const Bytes pcm = pcm16(music(8.1s));
    const std::initializer_list<int> features{kEnvelope, kTempo, kChroma};
    const Bytes fresh = extract(kAvfcContainer, features, pcm);

    Extractor extractor;
    const std::uint64_t handle = extractor.open(kAvfcContainer, features);
    extractor.run(pcm16(noise(1s)));
    // The new stream differs in rate, layout and sample format, so anything kept from the finished
    // run would show. Beginning already discards the old bytes.
    ASSERT_EQ(extractor.impl.beginAudio(22050, kStereoLayout, kFloatSamples), success);
    EXPECT_EQ(extractor.bytes(handle), Bytes());
    // This stream is never ended; the next run begins over it in the middle.
    ASSERT_EQ(extractor.write(pcmFloat(noise(1s))), success);
    extractor.run(pcm);
    EXPECT_EQ(extractor.bytes(handle), fresh);

    EXPECT_EQ(extractor.impl.resetAudio(), success);
    EXPECT_EQ(extractor.bytes(handle), Bytes());
    EXPECT_EQ(extractor.write(pcm), wrongState);
}

TEST(Extractor, TheOtherFeaturesGoOnWhenSomeAreRemovedInMidStream) {
    const Signal half = music(1s);
    Extractor extractor;
    const std::uint64_t doomed = extractor.open(kAvfcContainer, {kEnvelope, kChroma});
    // Both containers have the envelope attached, so destroying the first must not stop the
    // feature for the second.
    const std::uint64_t kept = extractor.open(kFexContainer, {kEnvelope, kFlatness});
    ASSERT_EQ(extractor.begin(), success);
    EXPECT_EQ(extractor.write(pcm16(half)), success);
    EXPECT_EQ(extractor.impl.destroyContainer(doomed), success);
    EXPECT_EQ(extractor.impl.detachFeature(kFlatness, kept), success);
    EXPECT_EQ(extractor.write(pcm16(half)), success);
    EXPECT_EQ(extractor.impl.endAudio(), success);

    const Bytes undisturbed = extract(kFexContainer, {kEnvelope}, pcm16(joined({half, half})));
    // Only the envelope's data is compared, which leaves open what remains of the detached
    // flatness.
    EXPECT_EQ(readFex(extractor.bytes(kept)).at("ase_mp7").data,
              readFex(undisturbed).at("ase_mp7").data);
}

TEST(Extractor, TheCallersRoundingModeChangesNothing) {
    const Bytes pcm = pcm16(music(1s));
    const auto containers = [&] {
        // The features differ in how they are stored: scaled to 8 bits, copied as floats, by cube
        // root, and as signed 16 bits.
        return std::pair{extract(kAvfcContainer, {kTempo, 50, 52}, pcm),
                         extract(kChromaContainer, {kChroma}, pcm)};
    };
    const auto expected = containers();
    for (const int mode : {FE_UPWARD, FE_DOWNWARD}) {
        std::fesetround(mode);
        EXPECT_EQ(containers(), expected);
        // Restored in each pass, as the mode belongs to the thread and would carry over into later
        // tests. A failed EXPECT does not return, so this line is still reached.
        std::fesetround(FE_TONEAREST);
    }
}

// The audio is long enough for a batch of frames to reach the container during the write.
TEST(Extractor, AStreamThatLostFramesIsNeverFinishedButCanBeBegunAgain) {
    constexpr int kEnvelopeEvery10Ms = 48;
    const Bytes pcm = pcm16(noise(41.5s));
    const Bytes next = pcm16(noise(0.1s));
    const Bytes expected = extract(kAvfcContainer, {kEnvelopeEvery10Ms}, next);

    Extractor extractor;
    const std::uint64_t handle = extractor.open(kAvfcContainer, {kEnvelopeEvery10Ms});
    ASSERT_EQ(extractor.begin(), success);
    {
        // The block ends the watch right after the write, so the calls that follow can allocate
        // again.
        const Allocations watch(/*failingRequest=*/1);
        EXPECT_EQ(extractor.write(pcm), exception);
    }
    // Finishing now would yield a signature with a gap, so the failed write closes the stream and
    // the container stays empty.
    EXPECT_EQ(extractor.impl.endAudio(), wrongState);
    EXPECT_EQ(extractor.bytes(handle), Bytes());

    // The same extractor and handle work again without being set up anew.
    extractor.run(next);
    EXPECT_EQ(extractor.bytes(handle), expected);
}

}  // namespace
}  // namespace axtr
