/*
 * Checks the rules that the graph's parts share about streams: how long the audio behind a stream
 * is, whether a stream meets a module's wishes, in which order a wish is validated, and how
 * channel layouts map to speakers. The two constants are a matching pair, and most stream and
 * input spec tests change one field of a copy and look at what the change does. Nothing here
 * builds a node or runs audio.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_internal.h"

#include <gmock/gmock.h>

#include <cmath>

#include "probes.h"

namespace test {
namespace {

using testing::ElementsAre;

// 2049 bins come from a transform of 2 * (2049 - 1) = 4096 values. 1450 of these are padding,
// which leaves 2646 samples of audio, or 0.06 s at 44.1 kHz. Overlapping by half, a new frame
// starts every 0.03 s.
constexpr StreamSpec kPaddedSpectra{.domain = ESGInputDomain::powerSpectrum,
                                    .windowType = ESGWindowType::kaiser,
                                    .windowParameter = 8,
                                    .length = 2049,
                                    .zeroPadding = 1450,
                                    .sampleRate = kCdRate,
                                    .overlapFraction = 0.5F};

// Accepts every window, every layout and a range of rates, so a change in the comparison test has
// to leave those sets to be refused.
constexpr InputSpec kWantsPaddedSpectra{.domain = ESGInputDomain::powerSpectrum,
                                        .windowMask = kAllWindowTypes,
                                        .windowParameter = 8,
                                        .channelMask = kAllChannelConfigs,
                                        .length = 2049,
                                        .zeroPadding = 1450,
                                        .minSampleRate = 8000,
                                        .maxSampleRate = kCdRate,
                                        .overlapFraction = 0.5F};

TEST(StreamSpec, APowerSpectrumIsMeasuredByTheAudioBehindIt) {
    StreamSpec stream = kPaddedSpectra;
    EXPECT_EQ(temporalLength(stream), 2646U);
    EXPECT_FLOAT_EQ(framePeriod(&stream), 0.03F);

    // 4096 - 2049 leaves 2047 samples: the length is still valid, but a frame period is no longer
    // given and -1 stands in its place.
    stream.zeroPadding = 2049;
    EXPECT_EQ(temporalLength(stream), 2047U);
    EXPECT_EQ(framePeriod(&stream), -1);

    // Padding as long as the transform would leave no audio at all, and that is thrown rather than
    // returned as 0.
    stream.zeroPadding = 4096;
    EXPECT_EQ(failureOf([&] { temporalLength(stream); }),
              "3 Zero Padding must be less than temporal input length");
}

TEST(StreamSpec, EveryFieldCountsInAComparison) {
    // The unchanged pair has to match first; otherwise the refusals below would prove nothing
    // about the changed field.
    ASSERT_TRUE(isStreamCompatible(kPaddedSpectra, kWantsPaddedSpectra));
    ASSERT_TRUE(streamSpecEquals(kPaddedSpectra, kPaddedSpectra));

    using Change = void (*)(StreamSpec&);
    // The lambdas capture nothing and so convert to plain function pointers. The sample rate
    // appears twice, once just below the accepted range and once just above it. The values 65536
    // and 2048 lie outside the accepted masks.
    for (const Change change : std::initializer_list<Change>{
             [](StreamSpec& s) { s.domain = ESGInputDomain::fourier; },
             [](StreamSpec& s) { s.windowType = ESGWindowType{65536}; },
             [](StreamSpec& s) { s.windowParameter = 9; },
             [](StreamSpec& s) { s.channelConfig = ESGChannelConfig{2048}; },
             [](StreamSpec& s) { s.length = 2048; },
             [](StreamSpec& s) { s.zeroPadding = 0; },
             [](StreamSpec& s) { s.sampleRate = 7999; },
             [](StreamSpec& s) { s.sampleRate = kCdRate + 1; },
             [](StreamSpec& s) { s.overlapFraction = 0; },
         }) {
        // A fresh copy each time keeps the changes apart, so each refusal has one cause.
        StreamSpec changed = kPaddedSpectra;
        change(changed);
        EXPECT_FALSE(isStreamCompatible(changed, kWantsPaddedSpectra));
        EXPECT_FALSE(streamSpecEquals(changed, kPaddedSpectra));
    }
}

TEST(StreamSpec, TheParameterOfAWindowThatTakesNoneIsIgnored) {
    StreamSpec a = kPaddedSpectra;
    // A Hann window has no parameter, so 8 against 9 makes no difference; for the Kaiser window
    // above, the same change does.
    a.windowType = ESGWindowType::hann;
    StreamSpec b = a;
    b.windowParameter = 9;
    EXPECT_TRUE(streamSpecEquals(a, b));
    EXPECT_TRUE(isStreamCompatible(b, kWantsPaddedSpectra));
}

TEST(InputSpec, ValidationReportsTheFirstFault) {
    // Each fault is added to those before it, and is checked earlier than they are.
    struct Fault {
        void (*add)(InputSpec&);
        int status;
        int errorListCode;
    };
    // One spec collects all the faults and is not restored between turns. With an overlap of NaN
    // the status moves from 15 to 14 although the length is still 0, which shows that the overlap
    // is looked at before the length.
    InputSpec input = kWantsPaddedSpectra;
    for (const Fault& fault : std::initializer_list<Fault>{
             {[](InputSpec& s) { s.zeroPadding = 4095; }, 0, 0},
             {[](InputSpec& s) { s.zeroPadding = 4096; }, 15, 12},
             {[](InputSpec& s) { s.length = 0; }, 15, 12},
             {[](InputSpec& s) { s.overlapFraction = NAN; }, 14, 12},
             {[](InputSpec& s) { s.maxSampleRate = 0x80000000; }, 12, 12},
             {[](InputSpec& s) { s.minSampleRate = 0; }, 13, 12},
             {[](InputSpec& s) { s.channelMask = 0; }, 11, 12},
             {[](InputSpec& s) { s.windowMask = 65536; }, 9, 20},
         }) {
        fault.add(input);
        const ESGStatus status = validateInputSpec(input);
        EXPECT_EQ(static_cast<int>(status), fault.status);
        EXPECT_EQ(static_cast<int>(toErrorListCode(status)), fault.errorListCode);
    }
}

TEST(ChannelLayout, NamesTheSpeakersInChannelOrder) {
    EXPECT_EQ(joinPositionNames(channelPositions(ESGChannelConfig::surround61)),
              "front_left,front_right,center,sub_woofer,rear_left,rear_right,rear_center");
    // Only the center counts as a front position here; the left and right speakers are not in the
    // list.
    EXPECT_EQ(joinPositionNames(frontPositions(ESGChannelConfig::lcrs)), "center");
    // Positions count from 0, so 7 is the last of eight channels, and 8 gives none instead of an
    // exception.
    EXPECT_EQ(positionAt(7, ESGChannelConfig::surround71), ESGChannelPosition::sideRight);
    EXPECT_EQ(positionAt(8, ESGChannelConfig::surround71), ESGChannelPosition::none);
}

TEST(ChannelLayout, ReportsWhatItLacks) {
    std::vector<std::size_t> indices;
    const std::vector positions{ESGChannelPosition::subWoofer, ESGChannelPosition::frontRight};
    // The missing subwoofer comes first in the list, yet the front right after it is still looked
    // up and its index 1 stored. The status tells that the result is incomplete.
    EXPECT_EQ(positionsToIndices(ESGChannelConfig::stereo, positions, indices), ESGStatus{26});
    EXPECT_THAT(indices, ElementsAre(1));

    // A layout is a single bit, so a value with two bits set names none. The plain overload throws
    // for it and the nothrow one returns 0.
    constexpr ESGChannelConfig kTwoBits{3};
    EXPECT_EQ(failureOf([] { channelCount(kTwoBits); }), "1 Invalid input channel configuration");
    EXPECT_EQ(channelCount(kTwoBits, std::nothrow), 0U);
    EXPECT_EQ(joinPositionNames(channelPositions(kTwoBits)), "");
}

}  // namespace
}  // namespace test
