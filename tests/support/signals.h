// Synthetic audio whose properties are known, for the tests and the benchmark.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace test {

using namespace std::chrono_literals;

using Seconds = std::chrono::duration<double>;
using Signal = std::vector<float>;  // full scale is 1
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kCdRate = 44100;

Signal silence(Seconds length, std::uint32_t rate = kCdRate);
Signal tone(double hertz, Seconds length, std::uint32_t rate = kCdRate, double amplitude = 0.5);

// White and uniform in -amplitude .. amplitude. One seed gives the same samples everywhere.
Signal noise(Seconds length, std::uint32_t rate = kCdRate, double amplitude = 0.5,
             std::uint32_t seed = 1);

// Bursts of noise that die away within 10 ms, the first at time 0.
Signal clicks(double beatsPerMinute, Seconds length, std::uint32_t rate = kCdRate);

// A tune of plucked notes over a bass line and a drum, at 120 beats per minute. One seed gives the
// same tune at every rate, and different seeds give unrelated tunes.
Signal music(Seconds length, std::uint32_t rate = kCdRate, std::uint32_t seed = 1);

// Fading sawtooth notes, four a second unless told otherwise, over a little noise, the whole
// smoothed by a one-pole low-pass whose coefficient is 1 / 2^darkness (0 leaves it bright). Made
// of whole numbers only, in steps of 1/32768, so that it is the same on every machine, as a pinned
// output needs. One seed gives the same notes at every rate that is a multiple of notesPerSecond.
Signal plucks(Seconds length, std::uint32_t rate = kCdRate, std::uint32_t seed = 1,
              int darkness = 0, std::uint32_t notesPerSecond = 4);

// A gain that is a power of two keeps whole numbers whole.
Signal scaled(Signal signal, float gain);

Signal joined(std::initializer_list<Signal> parts);
Signal mixed(std::initializer_list<Signal> parts);           // as long as the longest
Signal interleaved(std::initializer_list<Signal> channels);  // all of one length

// The bytes a caller would write. The integer forms round and clip.
Bytes pcm8(std::span<const float> signal);
Bytes pcm16(std::span<const float> signal);
Bytes pcmFloat(std::span<const float> signal);

}  // namespace test
