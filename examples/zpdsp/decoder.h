// What an AudioFile asks of the library that decodes its format: 16-bit samples, interleaved, at
// the rate and with the channels of the input, which is read from its present position to its end.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "input.h"

namespace example {

// The commands, of the tools that read the file's format, that convert it to what every algorithm
// takes: 44100 Hz, two channels, or both at once. IN and OUT.wav stand for the names.
struct Conversions {
    std::string_view toRate;
    std::string_view toStereo;
    std::string_view toStereoAndRate;
};

// FFmpeg reads every format that zpdsp does, and more than SoX does: M4A, WMA and AC-3 besides
// AIFF, AU and the like.
inline constexpr std::string_view kByFfmpegToWav = "ffmpeg -i IN OUT.wav";
inline constexpr Conversions kByFfmpeg{"ffmpeg -i IN -ar 44100 OUT.wav",
                                       "ffmpeg -i IN -ac 2 OUT.wav",
                                       "ffmpeg -i IN -ac 2 -ar 44100 OUT.wav"};

// Why a decoder stopped before the end of its input.
enum class Failure {
    none,
    damage,          // the input is cut or its bytes are wrong
    formatChange,    // a chained stream goes on at another rate or with other channels
    codecChange,     // a chained stream goes on in another codec
    severalStreams,  // the input holds more than one audio stream at once
    runsOn,          // audio goes on past the size that the header states
};

// Thrown by a decoder's open for an input in a format that it knows, and can't read: the message
// is the rest of a sentence after the input's name, which names the format and ends with a command
// that converts it.
class Unsupported : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

    // What the last read met that the decoder could not get past.
    [[nodiscard]] virtual Failure failure() const = 0;

    // The commands that convert this input, where they are others than those of its format.
    [[nodiscard]] virtual const Conversions* conversions() const { return nullptr; }
};

// Keeps an exception out of the frames of a C library, which can't unwind them: a callback that the
// library calls runs its body through `shield`, which gives the library its own error instead, and
// the caller throws it again once the library has returned.
class CallbackShield {
public:
    // `body()`, or `failed` where it throws.
    template <typename Result, typename Body>
    Result shield(Result failed, Body body) noexcept {
        try {
            return body();
        } catch (...) {
            caught_ = std::current_exception();
            return failed;
        }
    }

    // What a callback threw since the last call, thrown again.
    void rethrow() {
        if (caught_ != nullptr) {
            std::rethrow_exception(std::exchange(caught_, nullptr));
        }
    }

private:
    std::exception_ptr caught_;
};

// A decoder whose open() has found its format at the head of the input, or null.
template <typename Concrete, typename... Arguments>
std::unique_ptr<Decoder> opened(Arguments&&... arguments) {
    auto decoder = std::make_unique<Concrete>(std::forward<Arguments>(arguments)...);
    if (!decoder->open()) {
        return nullptr;
    }
    return decoder;
}

// Whether the bytes begin as a WAV's header does: RIFF, its big-endian RIFX, or RF64 and BW64,
// which hold data above 4 GiB.
bool beginsWave(std::span<const unsigned char> bytes);
// Where the data's size is unsaid, the chunks that a writer appends are looked for in as many of
// the last bytes, as the input ends inside a frame or block: GStreamer's wavenc appends a LIST
// chunk, and a tagger its cover art, which 64 KiB holds where it is small.
inline constexpr std::size_t kMostBytesOfLastChunks = std::size_t{64} << 10;
// Whether the 8 bytes of a chunk's header after WAV data may begin a chunk: a printable name, or
// a size other than 0, as zeros of silence would give an endless chain of empty chunks.
bool credibleChunk(std::span<const unsigned char> header, bool bigEndian);
// Whether the bytes are a chain of chunks, each credible and of a size that fits, with a pad byte
// after one of odd size but the last, that ends where the bytes end: a chunk's size that lands on
// the end is what tells it from audio, whatever its name.
bool chainEnds(std::span<const unsigned char> bytes, bool bigEndian);
// The same, where the bytes may begin with the pad byte after data of odd size.
bool chainEndsAfter(std::span<const unsigned char> bytes, bool oddData, bool bigEndian);
// Each reads from the input, which outlives it, and gives null for an input that is not in its
// format. Each reads as the bytes arrive and never seeks, so that a pipe is read like a file.
std::unique_ptr<Decoder> openWave(Input& input);
// The samples of a WAV in a compressed encoding, from the bytes of its "fmt " chunk and the frames
// and bytes that it declares (none for a size left unsaid), with the input at the start of its
// data.
std::unique_ptr<Decoder> openCompressedWave(Input& input, std::span<const unsigned char> format,
                                            std::optional<std::uint32_t> factFrames,
                                            std::optional<std::uint32_t> dataBytes);
std::unique_ptr<Decoder> openFlac(Input& input);
std::unique_ptr<Decoder> openVorbis(Input& input);
std::unique_ptr<Decoder> openOpus(Input& input);
std::unique_ptr<Decoder> openOggFlac(Input& input);
// MP3, and the other layers of MPEG audio.
std::unique_ptr<Decoder> openMp3(Input& input);
// Whether an MPEG audio frame's header begins the input, which ends before the frame does.
bool endsInsideFirstFrame(Input& input);
// Of an ID3v2 tag at the head of the input that states a size of 0: its bytes, up to the MPEG audio
// frames that follow it or the end of the input, or 0 where neither does.
std::size_t unsizedId3Bytes(Input& input);
// Whether the input begins as a container of audio or video does, which MPEG audio may be inside:
// zpdsp reads none of them.
bool beginsContainer(Input& input);

// From full scale at ±1, as libraries give floating point. Lossy decoders overshoot full scale,
// which must clip and not wrap.
inline std::int16_t toSample(float value) {
    const float scaled = std::isnan(value) ? 0 : std::clamp(value * 32768, -32768.0F, 32767.0F);
    return static_cast<std::int16_t>(std::lrint(scaled));
}

}  // namespace example
