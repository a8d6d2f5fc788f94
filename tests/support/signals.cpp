/*
 * Builds test signals as vectors of float samples and turns them into PCM bytes. The generators
 * begin with silence() of the wanted length and fill it or add to it, scaled, joined, mixed and
 * interleaved combine the results, and the pcm functions encode them last. Nothing is shared
 * between calls: each random source is seeded inside the call, so its sequence depends on the seed
 * alone. Samples may pass full scale on the way, since only the integer encodings clip.
 */
#include "support/signals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace test {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

std::size_t sampleCount(Seconds length, std::uint32_t rate) {
    // Rounds to the nearest sample, halves upwards: 1.5 s at 11025 Hz is 16537.5, which gives
    // 16538.
    return static_cast<std::size_t>(std::llround(length.count() * rate));
}

// The standard fixes the generator's output but not that of its distributions.
double uniform(std::mt19937& random) {
    // A 32-bit number divided by 2^31 lies in [0, 2), so the result lies in [-1, 1).
    return static_cast<double>(random()) / 2147483648.0 - 1;
}

struct Partial {
    double startSeconds;
    double hertz;
    double amplitude;
    double decaySeconds;
};

void addPartial(Signal& signal, std::uint32_t rate, const Partial& partial) {
    // A partial near or above half the rate would alias, so it is left out: at 11025 Hz the limit
    // is 4961.25 Hz.
    if (partial.hertz >= 0.45 * rate) {
        return;
    }
    const std::complex exponent{-1 / partial.decaySeconds, kTwoPi * partial.hertz};
    const std::complex step = std::exp(exponent / static_cast<double>(rate));
    const double first = std::ceil(partial.startSeconds * rate);
    // A start may fall between samples: 0.25 s at 11025 Hz is sample 2756.25, so the first one
    // written is 2757. Beginning the phasor 0.75 samples into the partial keeps its phase and
    // decay true to the start time at every rate.
    std::complex phasor =
        partial.amplitude * std::exp(exponent * (first / rate - partial.startSeconds));
    const auto begin = static_cast<std::size_t>(first);
    // After 7 decay times the amplitude is down to e^-7, about 0.0009 of its start, and the rest
    // is dropped.
    const std::size_t end =
        std::min(signal.size(), begin + sampleCount(Seconds{7 * partial.decaySeconds}, rate));
    for (std::size_t i = begin; i < end; ++i) {
        signal[i] += static_cast<float>(phasor.imag());
        phasor *= step;
    }
}

void addNote(Signal& signal, std::uint32_t rate, const Partial& root, int harmonics) {
    for (int n = 1; n <= harmonics; ++n) {
        addPartial(signal, rate,
                   {root.startSeconds, root.hertz * n, root.amplitude / n, root.decaySeconds});
    }
}

double randomPitch(std::mt19937& random, double tonicHertz, unsigned octaves) {
    constexpr std::array kMajorScale{0, 2, 4, 5, 7, 9, 11};
    const auto degree = random() % (kMajorScale.size() * octaves);
    // Whole octaves count 12 semitones each and the remainder picks the step of the scale: degree
    // 9 is 1 * 12 + 4 = 16 semitones.
    const auto semitones = degree / kMajorScale.size() * 12 + kMajorScale[degree % 7];
    return tonicHertz * std::exp2(static_cast<double>(semitones) / 12);
}

template <typename Sample, typename Convert>
Bytes encode(std::span<const float> signal, Convert convert) {
    std::vector<Sample> samples(signal.size());
    std::ranges::transform(signal, samples.begin(),
                           [&](float x) { return static_cast<Sample>(convert(x)); });
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
    return {bytes, bytes + samples.size() * sizeof(Sample)};
}

}  // namespace

Signal silence(Seconds length, std::uint32_t rate) {
    return Signal(sampleCount(length, rate));
}

Signal tone(double hertz, Seconds length, std::uint32_t rate, double amplitude) {
    Signal signal = silence(length, rate);
    for (std::size_t i = 0; i < signal.size(); ++i) {
        signal[i] = static_cast<float>(amplitude * std::sin(kTwoPi * hertz * i / rate));
    }
    return signal;
}

Signal noise(Seconds length, std::uint32_t rate, double amplitude, std::uint32_t seed) {
    std::mt19937 random(seed);
    Signal signal = silence(length, rate);
    std::ranges::generate(signal, [&] { return static_cast<float>(amplitude * uniform(random)); });
    return signal;
}

Signal clicks(double beatsPerMinute, Seconds length, std::uint32_t rate) {
    const Signal burst = noise(10ms, rate, 0.9);
    Signal signal = silence(length, rate);
    for (int beat = 0; beat * 60 / beatsPerMinute < length.count(); ++beat) {
        const std::size_t start = sampleCount(Seconds{beat * 60 / beatsPerMinute}, rate);
        // A click is cut off at the signal's end. It replaces samples instead of adding to them,
        // so where beats are closer than 10 ms the later click wins.
        for (std::size_t i = 0; i < burst.size() && start + i < signal.size(); ++i) {
            signal[start + i] = burst[i] * static_cast<float>(std::exp(-5.0 * i / burst.size()));
        }
    }
    return signal;
}

Signal music(Seconds length, std::uint32_t rate, std::uint32_t seed) {
    constexpr double kQuaverSeconds = 0.25;
    constexpr int kDrumPartials = 40;
    std::mt19937 random(seed);
    Signal signal = silence(length, rate);
    for (int quaver = 0; quaver * kQuaverSeconds < length.count(); ++quaver) {
        const double start = quaver * kQuaverSeconds;
        addNote(signal, rate, {start, randomPitch(random, 261.63, 2), 0.16, 0.2}, 6);
        if (quaver % 2 == 0) {
            addNote(signal, rate, {start, randomPitch(random, 65.41, 1), 0.14, 0.3}, 8);
            for (int i = 0; i < kDrumPartials; ++i) {
                // Gives 150 to 9600 Hz. This draw and the amplitude's are made even for a partial
                // that addPartial leaves out, so the random sequence, and with it the tune,
                // doesn't depend on the rate.
                const double hertz = 1200 * std::exp2(3 * uniform(random));
                addPartial(signal, rate, {start, hertz, 0.02 * uniform(random), 0.04});
            }
        }
    }
    return signal;
}

Signal plucks(Seconds length, std::uint32_t rate, std::uint32_t seed, int darkness,
              std::uint32_t notesPerSecond) {
    constexpr std::int64_t kPeak = 12000;
    constexpr std::int64_t kFullScale = 32768;
    // Must not come to 0, as it divides below, so notesPerSecond may not exceed the rate.
    const std::uint64_t noteFrames = rate / notesPerSecond;
    // Two of them, so that the notes do not depend on the number of samples between them.
    std::uint32_t notes = seed;
    std::uint32_t hiss = ~seed;
    const auto next = [](std::uint32_t& state) { return state = state * 1664525 + 1013904223; };
    std::uint64_t hertz = 0;
    std::int64_t smoothed = 0;
    Signal signal = silence(length, rate);
    for (std::uint64_t i = 0; i < signal.size(); ++i) {
        const std::uint64_t left = noteFrames - i % noteFrames;
        if (left == noteFrames) {
            // The top 9 bits add 0 to 511, so notes lie between 110 and 621 Hz.
            hertz = 110 + (next(notes) >> 23);
        }
        // The remainder is the phase, 0 to rate - 1, so the saw runs from -rate to rate - 2
        // without rounding.
        const auto saw = static_cast<std::int64_t>(2 * (i * hertz % rate)) - rate;
        // The saw is scaled to a peak of 12000 and fades linearly as `left` falls from noteFrames
        // to 1. The hiss adds -1024 to 1023, so the sum stays well inside 16 bits.
        const std::int64_t value = saw * kPeak / rate * static_cast<std::int64_t>(left) /
                                       static_cast<std::int64_t>(noteFrames) +
                                   static_cast<std::int64_t>(next(hiss) >> 21) - 1024;
        // The shift rounds down, for negative differences too. With darkness 0 the result is the
        // value itself.
        smoothed += (value - smoothed) >> darkness;
        // Dividing so small a whole number by 2^15 is exact in a float, so pcm16 gets the same
        // number back.
        signal[i] = static_cast<float>(smoothed) / kFullScale;
    }
    return signal;
}

Signal scaled(Signal signal, float gain) {
    std::ranges::transform(signal, signal.begin(), [gain](float x) { return x * gain; });
    return signal;
}

Signal joined(std::initializer_list<Signal> parts) {
    Signal signal;
    for (const Signal& part : parts) {
        signal.insert(signal.end(), part.begin(), part.end());
    }
    return signal;
}

Signal mixed(std::initializer_list<Signal> parts) {
    Signal signal;
    for (const Signal& part : parts) {
        // Grows with zeros and never shrinks, so a shorter part leaves the tail of a longer one as
        // it was.
        signal.resize(std::max(signal.size(), part.size()));
        std::transform(part.begin(), part.end(), signal.begin(), signal.begin(), std::plus{});
    }
    return signal;
}

Signal interleaved(std::initializer_list<Signal> channels) {
    Signal signal;
    // The first channel sets the length, so there must be at least one. A shorter channel makes
    // at() throw.
    for (std::size_t i = 0; i < channels.begin()->size(); ++i) {
        for (const Signal& channel : channels) {
            signal.push_back(channel.at(i));
        }
    }
    return signal;
}

Bytes pcm8(std::span<const float> signal) {
    // Silence is 128 in unsigned 8-bit samples. Full scale, 1, would be 256 and is clipped to 255.
    return encode<std::uint8_t>(
        signal, [](float x) { return std::clamp(std::lround(x * 128) + 128, 0L, 255L); });
}

Bytes pcm16(std::span<const float> signal) {
    // Only the positive end clips at full scale: -1 gives -32768 exactly, but 1 would give 32768
    // and becomes 32767.
    return encode<std::int16_t>(
        signal, [](float x) { return std::clamp(std::lround(x * 32768), -32768L, 32767L); });
}

Bytes pcmFloat(std::span<const float> signal) {
    return encode<float>(signal, std::identity{});
}

}  // namespace test
