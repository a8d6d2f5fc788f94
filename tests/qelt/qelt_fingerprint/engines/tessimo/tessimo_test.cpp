/*
 * Tests the whole engine through its public calls: creating, writing PCM, reading the fingerprint
 * and resetting. Writes sum the channels, drop leading silence, resample to 11025 Hz and collect
 * up to 12 overlapping frames. The status tells how far this has come, and a fingerprint can be
 * read from the second frame on. Most tests compare whole fingerprints, exactly where the input is
 * equivalent and by their largest difference where the format or the rate alters the samples.
 */
#include "qelt/qelt_fingerprint/engines/tessimo/tessimo.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <tuple>

#include "support/signals.h"

namespace zpsdk::tessimo {
namespace {

using namespace test;
using enum TessimoSampleFormat;
using enum TessimoStatus;
using testing::ElementsAre;

constexpr std::uint32_t kRate = 11025;
constexpr std::size_t kFrame = 32768;
constexpr std::size_t kHop = 11264;
// Twelve frames take 156,672 samples or about 14.2 s, which is why the tests use 15 s of sound.
constexpr std::size_t kAllFrames = kFrame + 11 * kHop;

struct Fingerprint {
    bool operator==(const Fingerprint&) const = default;

    TessimoStatus status = ok;
    // 15 shares of energy, then 15 of variation.
    std::array<std::uint16_t, 30> values{};
    std::uint32_t offsetMs = 0;
    std::uint32_t durationMs = 0;
};

struct Stream {
    explicit Stream(std::uint32_t rate = kRate, TessimoSampleFormat format = signed16,
                    std::uint32_t channels = 1,
                    const TessimoConfig& config = tessimo_config_create_default())
        : created(tessimo_create(channels, rate, format, config, engine)) {}

    TessimoStatus write(std::span<const std::uint8_t> pcm, std::size_t piece = SIZE_MAX) {
        // The status of the last piece is returned; an empty write makes no call and gives ok.
        TessimoStatus status = ok;
        while (!pcm.empty()) {
            const std::size_t size = std::min(piece, pcm.size());
            status = tessimo_write(engine.get(), pcm.first(size));
            pcm = pcm.subspan(size);
        }
        return status;
    }

    Fingerprint read() {
        Fingerprint result;
        const std::span buffer(reinterpret_cast<std::uint8_t*>(&result.values),
                               sizeof result.values);
        result.status =
            tessimo_get_fingerprint(engine.get(), buffer, result.offsetMs, result.durationMs);
        return result;
    }

    Fingerprint fingerprint(std::span<const std::uint8_t> pcm, std::size_t piece = SIZE_MAX) {
        write(pcm, piece);
        return read();
    }

    // Must be declared before created: members are initialized in this order, and the call that
    // initializes created stores the new engine here.
    EnginePtr engine;
    TessimoStatus created;
};

int distance(const Fingerprint& a, const Fingerprint& b) {
    // A failed read leaves the values at 0, and two of those would look identical, so the status
    // is checked as well.
    EXPECT_EQ(a.status, ok);
    EXPECT_EQ(b.status, ok);
    int largest = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        largest = std::max(largest, std::abs(a.values[i] - b.values[i]));
    }
    return largest;
}

Signal scaled(Signal signal, float gain) {
    for (float& sample : signal) {
        sample *= gain;
    }
    return signal;
}

Signal summed(const Bytes& pcm, TessimoSampleFormat format, std::uint32_t channels) {
    Signal signal(pcm.size() / bytesPerSample(format) / channels);
    // Shifts the samples to an odd offset, so that the conversion can't rely on their alignment.
    Bytes misaligned(pcm.size() + 1);
    std::ranges::copy(pcm, misaligned.begin() + 1);
    sumChannels(std::span(misaligned).subspan(1), format, channels, signal);
    return signal;
}

TEST(TessimoConversion, SumsTheChannelsInStepsOf16Bits) {
    // Multiples of 1/128 are exact in all three formats, so each must give the same sums. Two
    // samples of -1 give -65536, beyond 16 bits, so sums aren't clipped to that range. Of three
    // channels, -1 + 1/128 + 0 gives -32768 + 256 = -32512.
    const Signal samples{0.5, 0.25, -1, -1, 0x1p-7F, 0};
    for (const auto& [format, pcm] : {std::pair{unsigned8, pcm8(samples)},
                                      {signed16, pcm16(samples)},
                                      {float32, pcmFloat(samples)}}) {
        EXPECT_THAT(summed(pcm, format, 1), ElementsAre(16384, 8192, -32768, -32768, 256, 0));
        EXPECT_THAT(summed(pcm, format, 2), ElementsAre(24576, -65536, 256));
        EXPECT_THAT(summed(pcm, format, 3), ElementsAre(-8192, -32512));
    }
    // 2^17 channels of -2^15 sum to -2^32, which a 32-bit integer can't hold.
    EXPECT_THAT(summed(pcm16(Signal(1 << 17, -1)), signed16, 1 << 17), ElementsAre(-0x1p32F));

    using Limits = std::numeric_limits<float>;
    // In pairs: NaN and infinity count as 0 and leave the other channel's 32768 or -32768, while
    // two of the largest floats are held at kMaxLevel.
    const Signal hostile{Limits::quiet_NaN(), 1, -1, Limits::infinity(), Limits::max(),
                         Limits::max()};
    EXPECT_THAT(summed(pcmFloat(hostile), float32, 2), ElementsAre(32768, -32768, kMaxLevel));
}

TEST(Tessimo, TheStatusMovesOnAtTheSamplesThatEndAFrame) {
    const Bytes pcm = pcm16(noise(15s, kRate));
    Stream stream;
    std::size_t written = 0;
    for (const auto& [samples, status, durationMs] :
         {std::tuple{std::size_t{1000}, skippingSilence, 0U},
          {kFrame - 1, collecting, 0},
          {kFrame + kHop - 1, collecting, 2972},
          {kFrame + kHop, minimumReached, 3993},
          {kAllFrames - 1, minimumReached, 13188},
          {kAllFrames, complete, 14210},
          {kAllFrames + 5000, complete, 14210}}) {
        EXPECT_EQ(stream.write(std::span(pcm).first(2 * samples).subspan(2 * written)), status);
        // The duration covers finished frames only and is cut to whole milliseconds: 32,768
        // samples are 2972.2 ms and give 2972, and it stays there until the next hop is full.
        EXPECT_EQ(tessimo_get_duration_ms(stream.engine.get()), durationMs);
        // The variation needs two frames, so the first fingerprint comes with the second one, at
        // 3993 ms.
        EXPECT_EQ(stream.read().status, durationMs >= 3993 ? ok : collecting) << samples;
        written = samples;
    }

    const Fingerprint first = stream.read();
    EXPECT_EQ(first.offsetMs, 0U);
    tessimo_reset(stream.engine.get());
    // This run goes through in one write, so equality shows both that the reset left nothing
    // behind and that the cuts and reads above changed nothing.
    EXPECT_EQ(stream.fingerprint(pcm), first);
}

// When upsampling, small writes often fill a frame from the resampler's history alone.
TEST(Tessimo, CuttingTheWritesChangesNothing) {
    for (const std::uint32_t rate : {1000, 8000, 48000}) {
        const Bytes pcm = pcm16(noise(15s, rate));
        const Fingerprint whole = Stream(rate).fingerprint(pcm);
        EXPECT_EQ(whole.durationMs, 14210U);
        for (const std::size_t frames : {127, 1024, 5000}) {
            EXPECT_EQ(Stream(rate).fingerprint(pcm, 2 * frames), whole) << rate << ", " << frames;
        }
    }
}

TEST(Tessimo, OneTuneIsAlikeInEveryFormAndUnlikeAnother) {
    const Signal tune = music(15s, kRate);
    const Fingerprint original = Stream().fingerprint(pcm16(tune));
    // Two equal channels sum to twice the tune. Doubling is exact in floating point and shares
    // don't depend on the gain, so the match is exact.
    EXPECT_EQ(Stream(kRate, signed16, 2).fingerprint(pcm16(interleaved({tune, tune}))), original);
    // The values are parts of 32768, so 200 is about 0.6 percent and the 1000 demanded of another
    // tune about 3 percent.
    EXPECT_LT(distance(Stream(kRate, unsigned8).fingerprint(pcm8(tune)), original), 200);
    EXPECT_LT(distance(Stream(kRate, float32).fingerprint(pcmFloat(scaled(tune, 1e6))), original),
              20);
    EXPECT_LT(distance(Stream(48000).fingerprint(pcm16(music(15s, 48000))),
                       Stream(44100).fingerprint(pcm16(music(15s, 44100)))),
              200);
    EXPECT_GT(distance(Stream().fingerprint(pcm16(music(15s, kRate, 2))), original), 1000);
}

// A square wave at half the rate deviates from its mean by its amplitude.
TEST(Tessimo, SignalIsAMeanDeviationOfMoreThan100Steps) {
    // The offset must not matter, and a deviation of exactly 100 is still silence.
    for (const auto& [offset, amplitude, status] : {std::tuple{0, 100, skippingSilence},
                                                    {-20000, 100, skippingSilence},
                                                    {-20000, 101, collecting}}) {
        Signal signal(kRate);
        for (std::size_t i = 0; i < signal.size(); ++i) {
            signal[i] =
                static_cast<float>(i % 2 == 0 ? offset + amplitude : offset - amplitude) / 32768;
        }
        EXPECT_EQ(Stream().write(pcm16(signal)), status) << offset << " +- " << amplitude;
    }
}

// The 13th sample of noise takes the clipped deviations past 128 x 100, and 64 before it are kept.
TEST(Tessimo, LeadingSilenceIsDroppedAndReportedAsTheOffset) {
    Signal sound = noise(15s, kRate);
    for (std::size_t i = 0; i < 13; ++i) {
        sound[i] = i % 2 == 0 ? 0.5 : -0.5;
    }
    TessimoConfig config = tessimo_config_create_default();
    config.skipInitialSilence = false;
    // The 52 zeros and the first 12 samples of sound make up the 64 samples kept before the 13th,
    // so this stream starts just where the other is cut.
    Fingerprint expected =
        Stream(kRate, signed16, 1, config).fingerprint(pcm16(joined({Signal(52), sound})));
    EXPECT_EQ(expected.offsetMs, 0U);
    // 22,054 - 52 = 22,002 samples are dropped, or 1995.6 ms. The fingerprint rounds this to 1996,
    // while tessimo_get_offset_ms cuts it to 1995.
    expected.offsetMs = 1996;

    Stream stream;
    EXPECT_EQ(stream.fingerprint(pcm16(joined({Signal(22054), sound}))), expected);
    EXPECT_EQ(tessimo_get_offset_ms(stream.engine.get()), 1995U);
}

TEST(Tessimo, AClickLongBeforeTheMusicCountsAsSilence) {
    const Signal tune = music(15s, kRate);
    Stream stream;
    EXPECT_EQ(stream.write(pcm16(joined({noise(0.01s, kRate), silence(9.99s, kRate)}))),
              skippingSilence);
    EXPECT_EQ(stream.read().status, collecting);
    EXPECT_EQ(stream.write(pcm16(joined({silence(10s, kRate), tune}))), complete);
    // The 64 samples kept before the music last 5.8 ms, hence the tolerance.
    EXPECT_NEAR(stream.read().offsetMs, 20000, 6);
    EXPECT_LT(distance(stream.read(), Stream().fingerprint(pcm16(tune))), 200);
}

TEST(Tessimo, HugeSamplesStillGiveShares) {
    constexpr float kHuge = std::numeric_limits<float>::max();
    // Squares of such samples are beyond the range of a float, so energies can't be formed from
    // them directly.
    const Signal signal = joined({scaled(noise(1s), kHuge), Signal(6 * kCdRate, -kHuge)});
    const Fingerprint result = Stream(kCdRate, float32).fingerprint(pcmFloat(signal));
    EXPECT_EQ(result.status, ok);
    // Each of the 15 shares may lose up to 1 by rounding.
    EXPECT_NEAR(std::accumulate(result.values.begin(), result.values.begin() + 15, 0), 32768, 15);
}

TEST(Tessimo, RefusesWhatItCannotServe) {
    // Not only the ends are refused: 1102502 lies between accepted rates. The highest accepted one
    // is 1024 x 11025.
    for (const std::uint32_t rate : {0U, 1U, 86U, 1102502U, 11289601U, UINT32_MAX}) {
        EXPECT_EQ(Stream(rate).created, badArgument) << rate;
    }
    for (const std::uint32_t rate : {87, 11026, 11289600}) {
        EXPECT_EQ(Stream(rate).write(Bytes(2000)), skippingSilence) << rate;
    }
    EXPECT_EQ(Stream(kRate, unknown).created, badArgument);
    EXPECT_EQ(Stream(kRate, signed16, 0).created, badArgument);
    // Six bytes are one and a half stereo frames.
    EXPECT_EQ(Stream(kRate, signed16, 2).write(Bytes(6)), badArgument);

    // The size of this frame is 4 in 32 bits.
    Stream wide(kRate, float32, (1U << 30) + 1);
    EXPECT_EQ(wide.created, ok);
    // A frame takes 2^32 + 4 bytes, so these 4 are only part of one; a size cut to 32 bits would
    // take them for a whole frame.
    EXPECT_EQ(wide.write(Bytes(4)), badArgument);
}

}  // namespace
}  // namespace zpsdk::tessimo
