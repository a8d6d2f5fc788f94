/*
 * Tests the whole graph from audio to listeners, through the calls a user makes: add modules with
 * listeners, initialize for a layout and a rate, write audio, then flush or reset. Rig bundles
 * these steps with echo modules that hand their input back, so a listener's values are what the
 * graph delivered to its module. The tests cover exact results, sharing of nodes, modules that
 * cannot be served, failed builds, and failures of modules and listeners during a run. Problems of
 * a single module go into the error list, while the returned status speaks for the graph.
 */
#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_ravuv_uroriru.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <deque>

#include "probes.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum ESGChannelConfig;

constexpr ESGStatus kOk = ESGStatus::success;

InputSpec powerSpectra(std::size_t fftSize, std::size_t zeroPadding, float overlap) {
    // A transform of 4096 values has 2049 bins. The domain has to be set after windowed(), which
    // sets it to windowed time. The padding is part of the transform size: with 1450 zeros, 2646
    // samples of audio go into each frame.
    InputSpec input = windowed(slicesOf(fftSize / 2 + 1), ESGWindowType::hamming);
    input.domain = ESGInputDomain::powerSpectrum;
    input.zeroPadding = zeroPadding;
    input.overlapFraction = overlap;
    return input;
}

// A ravuv uroriru with one echo module and one listener for each input spec.
struct Rig {
    explicit Rig(const std::vector<InputSpec>& inputs, std::size_t bufferHint = 1) {
        for (const InputSpec& input : inputs) {
            // A buffer hint of 1 lets frames reach the listener singly; a larger one collects them
            // into batches.
            EXPECT_EQ(graph.addFeatureListener(&modules.emplace_back(input),
                                               &listeners.emplace_back(), bufferHint),
                      kOk);
        }
    }

    ESGStatus begin(ESGChannelConfig config = mono, std::uint32_t rate = kCdRate) {
        return graph.initialize(config, rate, &errors);
    }

    ESGStatus write(const std::vector<Signal>& channels, std::size_t piece = 2048) {
        std::vector<const float*> pointers = pointersTo(channels);
        for (std::size_t left = channels[0].size(); left > 0;) {
            // The last piece is whatever remains: 5000 frames go in as 2048, 2048 and 904.
            const std::size_t frames = std::min(piece, left);
            if (const ESGStatus status = graph.processInput(pointers.data(), frames, &errors);
                status != kOk) {
                return status;
            }
            // The pointers are this function's own copies, so moving them on leaves the caller's
            // signals alone.
            for (const float*& pointer : pointers) {
                pointer += frames;
            }
            left -= frames;
        }
        return kOk;
    }

    // The root block leaves once one more sample has come, and likewise each slice below it. So
    // with slices of 512, this many samples give that many frames.
    ESGStatus writeFrames(std::size_t frames) { return write({Signal((frames + 1) * 512 + 1)}); }

    std::vector<int> errorCodes() const {
        std::vector<int> codes;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            codes.push_back(static_cast<int>(errors.getCode(i)));
        }
        return codes;
    }

    // Deques keep their elements in place while the constructor adds to them, which matters
    // because the graph is given their addresses. The graph is declared last and so destroyed
    // first.
    std::deque<EchoModule> modules;
    std::deque<RecordingListener> listeners;
    CErrorList errors;
    CRavuvUroriru graph;
};

TEST(RavuvUroriru, RefusesCallsOutOfTurn) {
    Rig rig({slicesOf(512)});
    EchoModule stranger(slicesOf(512));
    RecordingListener listener;
    // The missing error list is noticed before the missing initialization, which would give 8 as
    // in the next call.
    EXPECT_EQ(rig.graph.processInput(nullptr, 0, nullptr), ESGStatus{14});
    EXPECT_EQ(rig.writeFrames(1), ESGStatus{8});
    EXPECT_EQ(rig.graph.flush(), ESGStatus{8});
    EXPECT_EQ(rig.graph.reset(), ESGStatus{8});
    EXPECT_EQ(rig.graph.addFeatureListener(&stranger, nullptr, 1), ESGStatus{14});
    // Refused even with another listener: a module can be added once.
    EXPECT_EQ(rig.graph.addFeatureListener(&rig.modules[0], &listener, 1), ESGStatus{15});
    EXPECT_EQ(rig.graph.removeFeatureListener(&stranger), ESGStatus{16});
    EXPECT_EQ(rig.graph.detachListener(&listener), ESGStatus{17});
    EXPECT_EQ(stranger.flush(), ESGStatus{2});

    // The value 3 sets two layout bits, so it names no layout.
    EXPECT_EQ(rig.begin(ESGChannelConfig{3}), ESGStatus{1});
    ASSERT_EQ(rig.begin(), kOk);
    EXPECT_EQ(rig.graph.processInput(nullptr, 1, &rig.errors), ESGStatus{3});
}

TEST(RavuvUroriru, AToneWinsItsBinAfterMixingResamplingAndPadding) {
    Rig rig({powerSpectra(4096, 1450, 0.5F), atRates(powerSpectra(2048, 0, 0), 5512, 6000)});
    ASSERT_EQ(rig.begin(stereo), kOk);
    // The silent right channel halves the tone in the mono mix but does not move its peak.
    ASSERT_EQ(rig.write({tone(1000, 1s), silence(1s)}), kOk);
    // The true rate is 5512.5 Hz; what is announced drops the half.
    EXPECT_EQ(rig.listeners[1].announcedRate, 5512U);

    // 1000 Hz is bin 92.9 of 4096 at 44100 Hz, and bin 371.5 of 2048 at 5512.5 Hz.
    for (const auto& [index, bin] : {std::pair{0, 93}, {1, 372}}) {
        const Signal& values = rig.listeners[index].values;
        const std::size_t bins = rig.modules[index].stream.length;
        ASSERT_GE(values.size(), bins);
        // Only the last frame counts, long after the start of the tone has passed through the
        // resampler.
        const std::span spectrum = std::span(values).last(bins);
        EXPECT_EQ(std::ranges::max_element(spectrum) - spectrum.begin(), bin);
    }
}

TEST(RavuvUroriru, NeitherCuttingNorCompanyNorTheCallersRoundingChangesAFrame) {
    // The inputs differ in padding, layout, rate and window, so that together they need many
    // branches of the graph, and none may disturb another.
    const std::vector inputs{
        powerSpectra(1024, 363, 0.3F),
        withChannels(powerSpectra(1024, 363, 0.3F), maskOf(stereo)),
        atRates(powerSpectra(256, 0, 0.5F), 16000, 16000),
        windowed(slicesOf(100), ESGWindowType::kaiser, 8),
        windowed(slicesOf(100), ESGWindowType::none),
        slicesOf(100),
    };
    const std::vector audio{music(300ms), noise(300ms)};
    const auto run = [&](const std::vector<InputSpec>& wanted, std::size_t piece) {
        Rig rig(wanted);
        EXPECT_EQ(rig.begin(stereo), kOk);
        // Different audio goes first, with the channels swapped. After the reset no trace of it
        // may be left in any node or buffer.
        EXPECT_EQ(rig.write({audio[1], audio[0]}), kOk);
        EXPECT_EQ(rig.graph.reset(), kOk);
        // Assigns over the listeners in place, so the graph's pointers to them stay valid.
        std::ranges::fill(rig.listeners, RecordingListener());
        EXPECT_EQ(rig.write(audio, piece), kOk);
        EXPECT_EQ(rig.graph.flush(), kOk);
        return rig.listeners;
    };

    std::vector<Signal> alone;
    alone.reserve(inputs.size());
    for (const InputSpec& input : inputs) {
        // The reference is each module alone in a graph, with all the audio in one call and the
        // default rounding.
        alone.push_back(run({input}, audio[0].size())[0].values);
        ASSERT_FALSE(alone.back().empty());
    }
    EXPECT_TRUE(alone[4] == alone[5]) << "without a window, a slice stays as it is";

    // A caller may have set its own rounding mode. The frames must match the reference bit for bit
    // even so, and the mode must be unchanged afterwards.
    std::fesetround(FE_UPWARD);
    for (const std::size_t piece : {1, 511, 512, 3000}) {
        const auto together = run(inputs, piece);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_TRUE(together[i].values == alone[i])
                << "module " << i << ", pieces of " << piece;
        }
    }
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    // The mode belongs to the thread and would carry over into later tests.
    std::fesetround(FE_TONEAREST);
}

TEST(RavuvUroriru, ModulesThatWantOneStreamShareItsNodes) {
    Rig rig({powerSpectra(512, 0, 0), powerSpectra(512, 0, 0.5F), powerSpectra(512, 0, 0)});
    ASSERT_EQ(rig.begin(), kOk);
    ASSERT_EQ(rig.writeFrames(1), kOk);
    // Equal pointers mean that both modules read the very same block, so the spectrum was computed
    // once. The second module differs only in its overlap and needs a branch of its own.
    EXPECT_EQ(rig.modules[0].lastBlock, rig.modules[2].lastBlock);
    EXPECT_NE(rig.modules[0].lastBlock, rig.modules[1].lastBlock);
}

TEST(RavuvUroriru, AModuleThatCannotBeServedIsReportedAndTheOthersRun) {
    using Spoil = void (*)(EchoModule&);
    for (const auto& [spoil, code] : std::initializer_list<std::pair<Spoil, int>>{
             {[](EchoModule& m) { m.input.reset(); }, 7},
             {[](EchoModule& m) { m.input = slicesOf(0); }, 12},
             {[](EchoModule& m) { m.input = withChannels(slicesOf(64), maskOf(stereo)); }, 17},
             {[](EchoModule& m) { m.input = atRates(slicesOf(64), 44101, 44101); }, 19},
             {[](EchoModule& m) {
                  m.input = windowed(slicesOf(64), ESGWindowType::dolphChebyshev, 60);
              },
              21},
             {[](EchoModule& m) { m.input = windowed(slicesOf(64), ESGWindowType::kaiser, NAN); },
              21},
             {[](EchoModule& m) { m.initializeStatus = ESGStatus{3}; }, 3},
         }) {
        Rig rig({slicesOf(512), slicesOf(512)});
        // The module is spoiled after it was added and before the graph is initialized, so these
        // codes show that its wishes are read at initialization.
        spoil(rig.modules[0]);
        // One unserved module does not fail the whole build; its code goes into the list instead.
        ASSERT_EQ(rig.begin(), kOk);
        EXPECT_THAT(rig.errorCodes(), ElementsAre(code));
        EXPECT_EQ(rig.writeFrames(2), kOk);
        EXPECT_EQ(rig.modules[0].blocksSeen, 0U);
        EXPECT_EQ(rig.modules[1].blocksSeen, 2U);
    }
}

TEST(RavuvUroriru, NothingIsResampledFromAnAbsurdRate) {
    for (const std::uint32_t rate : {0U, 1U, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
        Rig rig({atRates(slicesOf(512), 5512, 6000)});
        ASSERT_EQ(rig.begin(mono, rate), kOk);
        EXPECT_THAT(rig.errorCodes(), ElementsAre(19)) << rate;
        // A graph in which no module could be served still accepts audio.
        EXPECT_EQ(rig.writeFrames(1), kOk);
    }
}

TEST(RavuvUroriru, AFailedBuildLeavesTheOldGraphUnlessTheFormatChanged) {
    Rig rig({withChannels(slicesOf(512), kAllChannelConfigs)});
    ASSERT_EQ(rig.begin(), kOk);

    // This one stops each build, but only after the first has been initialised.
    EchoModule unbuildable(powerSpectra(1000, 0, 0));
    ASSERT_EQ(rig.graph.addFeatureListener(&unbuildable, &rig.listeners[0], 1), kOk);
    EXPECT_EQ(rig.begin(), ESGStatus{3});
    // The format is the same as before, so the first graph still fits its module and carries on.
    EXPECT_EQ(rig.writeFrames(1), kOk);
    EXPECT_EQ(rig.modules[0].blocksSeen, 1U);

    // Here module 0 has already been initialized for stereo when the build stops, and the old
    // graph still sends mono.
    EXPECT_EQ(rig.begin(stereo), ESGStatus{3});
    // A slice of one sample is refused by the slicer, early enough that module 0 is not
    // initialized again and remains set to stereo.
    unbuildable.input = slicesOf(1);  // and now before
    EXPECT_EQ(rig.begin(), ESGStatus{3});
    ASSERT_EQ(rig.modules[0].stream.channelConfig, stereo);
    // The mono graph and the stereo module no longer match, so writing has to fail instead of
    // handing over too few channels.
    EXPECT_EQ(rig.writeFrames(1), ESGStatus{7});
}

TEST(RavuvUroriru, AFailingModuleIsNamedOnceAndSkippedUntilAReset) {
    Rig rig({slicesOf(512), slicesOf(512)});
    ASSERT_EQ(rig.begin(), kOk);
    rig.modules[0].processStatus = ESGStatus{5};
    // The graph returns 4, while the module's own code 5 goes into the error list.
    EXPECT_EQ(rig.writeFrames(1), ESGStatus{4});
    EXPECT_EQ(rig.writeFrames(1), kOk);
    EXPECT_THAT(rig.errorCodes(), ElementsAre(5));
    // An echo module returns the address of its own spec, so equal pointers identify the module.
    EXPECT_EQ(rig.errors.getModule(0)->getInputSpec(), rig.modules[0].getInputSpec());
    EXPECT_EQ(rig.modules[0].blocksSeen, 1U);
    EXPECT_GT(rig.modules[1].blocksSeen, 0U);

    rig.modules[0].processStatus = kOk;
    EXPECT_EQ(rig.graph.reset(), kOk);
    EXPECT_EQ(rig.writeFrames(1), kOk);
    // One failed block before the reset and one good block after it make 2.
    EXPECT_EQ(rig.modules[0].blocksSeen, 2U);
}

TEST(RavuvUroriru, ALinkCanBeRemovedWhileTheOthersGoOn) {
    Rig rig({slicesOf(512), slicesOf(512)});
    auto first = std::make_unique<EchoModule>(slicesOf(512));
    auto second = std::make_unique<EchoModule>(atRates(slicesOf(64), 22050, 22050));
    auto shared = std::make_unique<RecordingListener>();
    ASSERT_EQ(rig.graph.addFeatureListener(first.get(), shared.get(), 1), kOk);
    ASSERT_EQ(rig.graph.addFeatureListener(second.get(), shared.get(), 1), kOk);
    ASSERT_EQ(rig.begin(), kOk);
    ASSERT_EQ(rig.writeFrames(1), kOk);

    EXPECT_EQ(rig.graph.removeFeatureListener(&rig.modules[0]), kOk);
    // Detaching a listener takes out every module that was linked to it, so the next line no
    // longer finds the second module.
    EXPECT_EQ(rig.graph.detachListener(shared.get()), kOk);
    EXPECT_EQ(rig.graph.removeFeatureListener(second.get()), ESGStatus{16});
    // From here on, a graph that still touched the removed links would use freed memory.
    first.reset();
    second.reset();
    shared.reset();

    EXPECT_EQ(rig.writeFrames(1), kOk);
    EXPECT_EQ(rig.graph.flush(), kOk);
    EXPECT_EQ(rig.modules[0].blocksSeen, 1U);
    // Two writes of 1025 samples make 2050: four slices of 512 and two samples over, which the
    // flush turns into the fifth.
    EXPECT_EQ(rig.modules[1].blocksSeen, 5U);
}

TEST(RavuvUroriru, AListenerGetsFullBatchesAndTheRestAtAFlush) {
    Rig rig({slicesOf(512)}, 4);
    ASSERT_EQ(rig.begin(), kOk);
    ASSERT_EQ(rig.writeFrames(3), kOk);
    // The three frames still waiting for a full batch are discarded; if they were kept, the last
    // batch below would be larger.
    ASSERT_EQ(rig.graph.reset(), kOk);
    ASSERT_EQ(rig.writeFrames(8), kOk);
    EXPECT_THAT(rig.listeners[0].batchFrames, ElementsAre(4, 4));
    ASSERT_EQ(rig.graph.flush(), kOk);
    // 9 * 512 + 1 samples were written. Eight frames had left before the flush, which brings the
    // ninth slice and the single sample after it, padded to a frame.
    EXPECT_THAT(rig.listeners[0].batchFrames, ElementsAre(4, 4, 2));
}

TEST(RavuvUroriru, ABatchThatAListenerDoesNotTakeIsReportedAndDropped) {
    struct Case {
        std::function<bool()> answer;
        int status;
        std::vector<int> errorCodes;
    };
    // A plain refusal gives the general status 4 and names the module with 25. An exception sets
    // the returned status instead, its own code or 19 for lack of memory, and the list stays
    // empty.
    for (const Case& refusal : std::initializer_list<Case>{
             {[] { return false; }, 4, {25}},
             {[]() -> bool { throw SG_BaseException("Error storing data", ESGStatus{18}); },
              18,
              {}},
             {[]() -> bool { throw std::bad_alloc(); }, 19, {}},
         }) {
        Rig rig({slicesOf(512)}, 4);
        ASSERT_EQ(rig.begin(), kOk);
        rig.listeners[0].answer = refusal.answer;
        EXPECT_EQ(static_cast<int>(rig.writeFrames(4)), refusal.status);
        EXPECT_EQ(rig.errorCodes(), refusal.errorCodes);

        // A fresh listener accepts everything, so whatever the graph still held would show up. The
        // refused four frames would be 2048 values; at most the two frames after them may arrive.
        rig.listeners[0] = {};
        EXPECT_EQ(rig.graph.flush(), kOk);
        EXPECT_LE(rig.listeners[0].values.size(), 2 * 512U);
    }
}

TEST(RavuvUroriru, ABufferTooLargeToExistIsReportedAsLackOfMemory) {
    // The hint is chosen so that the size in bytes overflows: at 2048 bytes per frame the product
    // wraps round to 2048, just one frame. The multiplication has to be checked, as the wrapped
    // size would be allocated without trouble.
    Rig rig({slicesOf(512)}, SIZE_MAX / 2048 + 2);
    ASSERT_EQ(rig.begin(), kOk);
    EXPECT_THAT(rig.errorCodes(), ElementsAre(1));
    EXPECT_EQ(rig.writeFrames(2), kOk);
    EXPECT_THAT(rig.listeners[0].values, IsEmpty());
}

}  // namespace
}  // namespace test
