/*
 * Expands each sample to 16 bits and averages the two channels of stereo. 8-bit codings go through
 * tables of 256 entries that are built at compile time, and 16-bit samples are copied from the
 * bytes as they lie. readMono() picks the way to fetch one sample and hands it to mix(), whose
 * loops are the same for all codings.
 */
#include "qelt/qelt_fingerprint/engines/quor/sample_intake.h"

#include <array>
#include <bit>
#include <cstring>

namespace zpsdk::quor {
namespace {

static_assert(std::endian::native == std::endian::little,
              "samples are read, and words are emitted, as they lie in memory");

using ByteExpansion = std::array<std::int16_t, 256>;

constexpr ByteExpansion tabulate(int (*expand)(int byte)) {
    ByteExpansion table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[byte] = static_cast<std::int16_t>(expand(byte));
    }
    return table;
}

// Byte 128 is silence, 0 becomes -32768 and 255 becomes 32512.
constexpr ByteExpansion kUnsigned8 = tabulate([](int byte) { return (byte - 128) * 256; });

// The sign is the opposite of G.711's. Stored fingerprints depend on that.
constexpr ByteExpansion kALaw = tabulate([](int byte) {
    // Byte 0x2A gives code 0x7F, which is segment 7 and step 248, so the result is (248 + 256) <<
    // 6 = 32256.
    const int code = byte ^ 0x55;
    const int segment = (code >> 4) & 7;
    const int step = (code & 0x0f) * 16 + 8;
    const int magnitude = segment == 0 ? step : (step + 256) << (segment - 1);
    return (code & 0x80) != 0 ? -magnitude : magnitude;
});

constexpr ByteExpansion kMuLaw = tabulate([](int byte) {
    constexpr int kBias = 132;
    const int code = byte ^ 0xff;
    // The bias is added before the shift and taken off after it, so byte 0xFF gives exactly 0.
    // Byte 0x00 gives (252 << 7) - 132 = 32124, made negative by the sign bit.
    const int magnitude = (((code & 0x0f) * 8 + kBias) << ((code >> 4) & 7)) - kBias;
    return (code & 0x80) != 0 ? -magnitude : magnitude;
});

// `sample(i)` is the stream's i-th sample, counting through the channels. The mix rounds down: a
// division, which rounds towards zero, would give other fingerprints.
template <typename Sample>
void mix(std::uint32_t channels, std::span<std::int16_t> mono, Sample sample) {
    if (channels == 1) {
        for (std::size_t i = 0; i < mono.size(); ++i) {
            mono[i] = sample(i);
        }
    } else {
        for (std::size_t i = 0; i < mono.size(); ++i) {
            // The sum is formed in int and cannot overflow. Samples -3 and 0 give -2 here, where a
            // division would give -1.
            mono[i] = static_cast<std::int16_t>((sample(2 * i) + sample(2 * i + 1)) >> 1);
        }
    }
}

}  // namespace

void readMono(ByteSpan frames, SampleCoding coding, std::uint32_t channels,
              std::span<std::int16_t> mono) {
    if (coding == SampleCoding::signed16) {
        mix(channels, mono, [frames](std::size_t i) {
            std::int16_t sample = 0;
            // The copy is needed because the address may be odd, where a direct 16-bit read would
            // not be allowed.
            std::memcpy(&sample, &frames[i * sizeof sample], sizeof sample);
            return sample;
        });
        return;
    }
    // A coding that is not named here, `unknown` included, is read as unsigned 8-bit.
    const ByteExpansion& table = coding == SampleCoding::aLaw    ? kALaw
                                 : coding == SampleCoding::muLaw ? kMuLaw
                                                                 : kUnsigned8;
    mix(channels, mono, [&](std::size_t i) { return table[frames[i]]; });
}

}  // namespace zpsdk::quor
