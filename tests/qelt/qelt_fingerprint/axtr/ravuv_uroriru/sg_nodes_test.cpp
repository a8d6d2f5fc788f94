/*
 * Tests each processing node by itself or in a short chain: slicing, mixing channels, resampling,
 * windowing, zero padding, the Fourier transform and the power spectrum. A test builds a node for
 * a stream, hangs a Tap below it, feeds it channels and compares the blocks that the Tap has kept.
 * Expected values are computed by simple independent means, such as a direct Fourier sum. The last
 * tests cover the settings that constructors refuse and the blocks that built nodes refuse.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

#include "probes.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_fourier_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_power_spectrum_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_rechannel_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_resample_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_slicer_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_window_node.h"
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_zero_pad_node.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

// Keeps each block that the node above it sends, channel after channel.
class Tap : public CProcessingNode {
public:
    // Attaches itself by reference and is not owned by the parent. It sees only blocks sent after
    // this point, so a test can warm a node up first.
    explicit Tap(CProcessingNode& parent) { parent.addChild(*this); }

    void outputSpec(StreamSpec&) const override {}

    void process(ChannelBlock block, const StreamSpec& in) override {
        // The samples are copied, but only the latest stream description is kept.
        stream = in;
        Signal& values = blocks.emplace_back();
        for (std::size_t c = 0; c < channelCount(in.channelConfig); ++c) {
            values.insert(values.end(), block[c], block[c] + in.length);
        }
    }

    StreamSpec stream;
    std::vector<Signal> blocks;
};

void feed(CProcessingNode& node, const std::vector<Signal>& channels, StreamSpec stream = {}) {
    // The length is always taken from the first channel, whatever the caller's stream says, so the
    // other channels must be at least as long.
    stream.length = channels[0].size();
    // The temporary list of pointers lives until process() has returned.
    node.process(pointersTo(channels).data(), stream);
}

Signal countingFromOne(std::size_t length) {
    Signal signal(length);
    std::iota(signal.begin(), signal.end(), 1.0F);
    return signal;
}

TEST(SlicerNode, AFlushPutsEachRemainingStepAtTheEndOfARow) {
    // Half of 4 gives a hop of 2, so rows start at samples 1, 3 and 5.
    CSlicerNode slicer({}, 4, 0.5F);
    const Tap tap(slicer);
    feed(slicer, {countingFromOne(9)});
    // Checked before the flush, to show that the last two rows come from it. The samples 7, 8 and
    // 9 are left by then, and they leave in steps of two: 7 and 8, then 9 alone, each with zeros
    // in front.
    EXPECT_EQ(tap.blocks.size(), 3U);
    slicer.flush({});
    EXPECT_THAT(tap.blocks, ElementsAre(Signal{1, 2, 3, 4}, Signal{3, 4, 5, 6}, Signal{5, 6, 7, 8},
                                        Signal{0, 0, 7, 8}, Signal{0, 0, 0, 9}));
}

TEST(SlicerNode, AFractionalHopIsMetOnAverageAndStartsOverAtAReset) {
    // Three samples at half overlap ask for a hop of 1.5, met by steps of 2 and 1 in turn. Five
    // samples at 0.75 ask for 1.25, met by three steps of 1 and then one of 2.
    for (const auto& [length, overlap, starts] :
         {std::tuple{3U, 0.5F, Signal{1, 3, 4, 6, 7, 9, 10}},
          {5U, 0.75F, Signal{1, 2, 3, 4, 6, 7, 8}}}) {
        CSlicerNode slicer({}, length, overlap);
        // One sample more than a slice makes the first row leave, so the slicer is in the middle
        // of its pattern of hops when it is reset. Without a full reset, the starts below would
        // shift.
        feed(slicer, {countingFromOne(length + 1)});
        slicer.reset();

        const Tap tap(slicer);
        feed(slicer, {countingFromOne(13)});
        Signal firstSamples;
        for (const Signal& block : tap.blocks) {
            firstSamples.push_back(block.front());
        }
        EXPECT_EQ(firstSamples, starts) << length;
    }
}

TEST(RechannelNode, WeighsEverySpeakerOfEveryLayout) {
    // Where each channel goes in stereo: left, right, or half to both.
    const std::string_view sides[] = {"C",      "LR",     "LRC",     "LRLR",    "LRCC",    "LRCLR",
                                      "LRCCLR", "LRCLRC", "LRCCLRC", "LRCLRLR", "LRCCLRLR"};
    for (std::size_t bit = 0; bit < std::size(sides); ++bit) {
        const StreamSpec stream{.channelConfig = ESGChannelConfig{1U << bit}, .length = 1};
        std::vector<Signal> channels;
        float left = 0;
        float right = 0;
        for (const char side : sides[bit]) {
            // Channels carry 1, 2, 4 and so on. No two sets of channels have the same sum, so a
            // speaker sent to the wrong side shows.
            const auto value = static_cast<float>(1U << channels.size());
            channels.push_back({value});
            left += side == 'C' ? value / 2 : side == 'L' ? value : 0;
            right += side == 'C' ? value / 2 : side == 'R' ? value : 0;
        }
        const auto count = static_cast<float>(channels.size());
        // For "LRC" the channels are 1, 2 and 4, so left is 1 + 2 = 3 and right is 2 + 2 = 4. Mono
        // is 7 / 3, and stereo is 6 / 3 and 8 / 3.
        for (const auto& [target, expected] :
             {std::pair{ESGChannelConfig::mono, Signal{(left + right) / count}},
              {ESGChannelConfig::stereo, Signal{2 * left / count, 2 * right / count}}}) {
            CRechannelNode node(stream, target);
            const Tap tap(node);
            feed(node, channels, stream);
            // The second block has to come out like the first; a node that added to its old output
            // would double it.
            feed(node, channels, stream);
            EXPECT_THAT(tap.blocks.back(), Pointwise(testing::FloatEq(), expected)) << sides[bit];
        }
    }
}

TEST(ResampleNode, KeepsAToneInTimeAndLetsItsEndOutAtAFlush) {
    const StreamSpec stream{.sampleRate = 48000};
    // A ratio of 1 to 3 takes 48000 Hz down to 16000.
    CResampleNode node(stream, 1, 3, 512);
    // Fills the filter with noise that the reset must clear, or it would spill into the start of
    // the tone.
    feed(node, {noise(100ms, 48000)}, stream);
    node.reset();

    const Tap tap(node);
    feed(node, {tone(1000, 100ms, 48000)}, stream);
    // The filter holds back the last samples until the flush; without it the output could fall
    // short of the 1600 expected.
    node.flush(stream);
    EXPECT_EQ(tap.stream.sampleRate, 16000U);

    Signal output;
    for (const Signal& block : tap.blocks) {
        output.insert(output.end(), block.begin(), block.end());
    }
    const Signal expected = tone(1000, 100ms, 16000);
    ASSERT_GE(output.size(), expected.size());
    constexpr std::size_t kEdge = 40;  // where the filter still reaches beyond the tone
    // Sample i is compared with sample i, so a delay left in by the filter would fail as surely as
    // a wrong amplitude.
    for (std::size_t i = kEdge; i < expected.size() - kEdge; ++i) {
        ASSERT_NEAR(output[i], expected[i], 2e-3) << i;
    }
}

TEST(WindowNode, EachTypeHasItsOwnShape) {
    // The third of nine values, worked out by hand.
    using enum ESGWindowType;
    // The third of nine values lies a quarter of the way along. For Hann that is 0.5 - 0.5 *
    // cos(pi / 2) = 0.5, and for Hamming 0.54. Values may be negative, as flatTop shows.
    for (const auto& [type, parameter, value] : {std::tuple{bartlettHann, 0.0F, 0.5F},
                                                 {blackman1, 0.4F, 0.34F},
                                                 {blackman2, 0.4F, 0.1F},
                                                 {blackmanHarris, 0.0F, 0.21747F},
                                                 {blackmanNuttall, 0.0F, 0.22698F},
                                                 {blackmanCosine, 0.0F, 0.70711F},
                                                 {dolphChebyshev, 60.0F, 0.53792F},
                                                 {flatTop, 0.0F, -0.258F},
                                                 {gaussian, 0.5F, 0.45783F},
                                                 {hamming, 0.0F, 0.54F},
                                                 {hann, 0.0F, 0.5F},
                                                 {kaiser, 4.0F, 0.63343F},
                                                 {lanczos, 0.0F, 0.63662F},
                                                 {triangular, 0.0F, 0.55556F},
                                                 {tukey, 1.0F, 0.41318F}}) {
        CWindowNode node({.length = 9}, type, parameter);
        const Tap tap(node);
        // A constant input of 2 gives twice the window, which also shows that the node multiplies
        // the samples rather than handing out the window.
        feed(node, {Signal(9, 2)});
        EXPECT_NEAR(tap.blocks.at(0).at(2), 2 * value, 1e-4) << windowTypeName(type);
    }
}

TEST(SpectrumNodes, GiveTheUnscaledPowerOfEachPaddedChannel) {
    constexpr std::size_t kFftSize = 64;
    const std::vector channels{noise(5ms, 8000, 0.5, 1), noise(5ms, 8000, 0.5, 2)};
    StreamSpec stream{.channelConfig = ESGChannelConfig::stereo, .length = channels[0].size()};
    // 5 ms at 8000 Hz is 40 samples, so 24 zeros fill the 64.
    CZeroPadNode pad(stream, kFftSize - stream.length);
    // Rewrites the stream as it looks below this node. Each child has to be built from its
    // parent's output, so these calls alternate with the constructions.
    pad.outputSpec(stream);
    CProcessingNode& fourier = pad.addChild(std::make_unique<CFourierNode>(stream));
    fourier.outputSpec(stream);
    const Tap tap(fourier.addChild(std::make_unique<CPowerSpectrumNode>(stream)));
    feed(pad, channels, {.channelConfig = ESGChannelConfig::stereo});

    Signal expected;
    for (const Signal& channel : channels) {
        // Real input needs only the bins 0 to 32, as the others mirror them.
        for (std::size_t bin = 0; bin <= kFftSize / 2; ++bin) {
            std::complex<double> sum;
            // The sum stops at the 40 real samples, since the padding would add nothing. No factor
            // such as 1/64 is applied, and the node must not apply one either.
            for (std::size_t i = 0; i < channel.size(); ++i) {
                sum += double{channel[i]} *
                       std::polar(1.0,
                                  -2 * std::numbers::pi * static_cast<double>(bin * i) / kFftSize);
            }
            expected.push_back(static_cast<float>(std::norm(sum)));
        }
    }
    EXPECT_THAT(tap.blocks.at(0), Pointwise(FloatNear(1e-4F), expected));
}

template <typename Node, typename... Arguments>
std::string failureBuilding(const StreamSpec& stream, Arguments... arguments) {
    // The node is built only inside the action, so that failureOf() catches what the constructor
    // throws.
    return failureOf([&] { const Node node(stream, arguments...); });
}

TEST(Nodes, RefuseSettingsTheyCannotMeet) {
    const StreamSpec stream{.length = 1000, .sampleRate = kCdRate};
    EXPECT_EQ(failureBuilding<CSlicerNode>(stream, 1U, 0.0F),
              "3 Output Slice Size must be greater than 1");
    // NaN fails every ordered comparison, so the check must not let through what is merely not out
    // of range.
    EXPECT_EQ(failureBuilding<CSlicerNode>(stream, 8U, NAN),
              "3 overlapFraction must be in the range [0, 1)");
    // An overlap of 0.6 leaves a hop of 0.8 samples, and a slicer has to advance by at least one.
    EXPECT_EQ(failureBuilding<CSlicerNode>(stream, 2U, 0.6F),
              "3 overlapFraction results in invalid hop size");
    EXPECT_EQ(failureBuilding<CRechannelNode>(stream, ESGChannelConfig::surround51),
              "1 CRechannelNode can only rechannel to stereo or mono");
    EXPECT_EQ(failureBuilding<CResampleNode>(stream, 1U, 2U, 63U),
              "3 internalInputBlockSize too small, must be >= 64");
    EXPECT_EQ(failureBuilding<CWindowNode>(stream, ESGWindowType::none, 0.0F),
              "3 Invalid ESGWindowType");
    // The shape test builds this window with the same 60 for nine values, so the refusal depends
    // on the stream as well as on the parameter.
    EXPECT_EQ(failureBuilding<CWindowNode>(stream, ESGWindowType::dolphChebyshev, 60.0F),
              "3 Invalid Window Parameter");
    // 1000 is not a power of two.
    EXPECT_EQ(failureBuilding<CFourierNode>(stream),
              "3 IPP FFTs must be of power of to be compatible with audizzle");
    EXPECT_EQ(failureBuilding<CPowerSpectrumNode>({.length = 1}),
              "3 InputLength must be greater than 1");
}

TEST(Nodes, RefuseBlocksTheyWereNotBuiltFor) {
    const StreamSpec stream{.length = 64, .sampleRate = kCdRate};
    CSlicerNode slicer(stream, 64, 0);
    CResampleNode resampler(stream, 1, 2, 64);
    CRechannelNode rechannel(stream, ESGChannelConfig::stereo);
    CWindowNode window(stream, ESGWindowType::hann, 0);
    CZeroPadNode pad(stream, 64);
    CFourierNode fourier(stream);
    CPowerSpectrumNode power(stream);

    const Signal block(64);
    // All seven nodes make these two checks themselves, before they read any sample.
    for (CProcessingNode* node : std::initializer_list<CProcessingNode*>{
             &slicer, &resampler, &rechannel, &window, &pad, &fourier, &power}) {
        EXPECT_EQ(failureOf([&] { node->process(nullptr, stream); }), "3 Null input pointer");
        EXPECT_EQ(failureOf([&] {
                      feed(*node, {block, block}, {.channelConfig = ESGChannelConfig::stereo});
                  }),
                  "7 Mismatched channel configuration");
    }
    // The slicer and the resampler are absent because they gather samples on their own and take
    // blocks of any length.
    for (CProcessingNode* node :
         std::initializer_list<CProcessingNode*>{&rechannel, &window, &pad, &fourier, &power}) {
        EXPECT_EQ(failureOf([&] { feed(*node, {Signal(65)}); }), "7 Mismatched input lengths");
    }
    EXPECT_EQ(failureOf([&] { feed(resampler, {block}, {.sampleRate = 8000}); }),
              "7 Mismatched sample rates");
    // This power node was built from a stream in the default domain, so Fourier input is foreign
    // to it.
    EXPECT_EQ(failureOf([&] { feed(power, {block}, {.domain = ESGInputDomain::fourier}); }),
              "7 Mismatched input domains");
}

}  // namespace
}  // namespace test
