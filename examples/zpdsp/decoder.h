// What an AudioFile asks of the library that decodes its format: 16-bit samples, interleaved, at
// the rate and with the channels of the input, which is read from its present position to its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

namespace example {

// The length of an input that declares more than it holds, but not how much.
constexpr std::int64_t kLengthLost = std::numeric_limits<std::int64_t>::max();

class Decoder {
public:
    Decoder() = default;
    virtual ~Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    [[nodiscard]] virtual std::uint32_t sampleRate() const = 0;
    [[nodiscard]] virtual std::uint32_t channels() const = 0;

    // The frames that the whole input holds; none where it declares no length.
    [[nodiscard]] virtual std::optional<std::int64_t> declaredFrames() const = 0;

    // Fills the front of `samples` with whole frames and returns their count: 0 at the end.
    virtual std::size_t read(std::span<std::int16_t> samples) = 0;

    // Whether the last read met damage that the decoder could not get past.
    [[nodiscard]] virtual bool failed() const = 0;
};

// Both take a descriptor that stays open while the decoder lives, and give null for an input that
// is not in their formats.

// WAV, FLAC, Ogg and what else libsndfile reads. It reads FLAC by seeking, which no pipe can do.
std::unique_ptr<Decoder> openWithSndfile(int descriptor);

// MP3, and the other layers of MPEG audio, read as they arrive: from a file just as from a pipe.
std::unique_ptr<Decoder> openMp3(int descriptor);

}  // namespace example
