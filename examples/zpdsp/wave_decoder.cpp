#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "decoder.h"

namespace example {
namespace {

// Writers to a pipe can't know the data's size, and leave 0 or a placeholder near 2^31 or 2^32:
// LAME and opusdec 0x7fffffff, oggdec 0x7fffffd3, SoX and espeak-ng 0x7ffff000 less part of a
// block, arecord 0x80000000, FFmpeg 0xffffffff. A size within this reach of either is unsaid: a
// real one lands there about once in 170,000, and by name it is taken where the file holds it all.
constexpr std::int64_t kPlaceholderReach = 8 * 1024;
constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;
constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;

// After the data, as many zeros may end the file.
constexpr std::size_t kMostTrailingZeros = 64 * 1024;

// However many channels a header claims.
constexpr std::size_t kMostBytesPerRead = 1 << 20;

// Format tags of the "fmt " chunk; an extensible one repeats its tag in the first bytes of its
// GUID.
constexpr std::uint16_t kIntegerTag = 1;
constexpr std::uint16_t kFloatTag = 3;
constexpr std::uint16_t kExtensibleTag = 0xfffe;
constexpr std::size_t kPlainFormatBytes = 16;
constexpr std::size_t kExtensibleFormatBytes = 40;
constexpr std::size_t kSubformatOffset = 24;

// A "fmt " chunk larger than this is no WAV's.
constexpr std::uint32_t kMaxFormatBytes = 4096;

// The chunks in front of the data take up no more, as an input that never ends may hold chunks
// and never audio.
constexpr std::int64_t kMostHeaderBytes = std::int64_t{64} << 20;

enum class Encoding { unsigned8, signed16, signed24, signed32, float32, float64 };

struct Format {
    Encoding encoding;
    std::uint32_t sampleRate;
    std::uint32_t channels;
    std::size_t sampleBytes;
};

bool isPlaceholder(std::uint32_t size) {
    return size == 0 || std::abs(std::int64_t{size} - kTwoGiB) <= kPlaceholderReach ||
           kFourGiB - size <= kPlaceholderReach;
}

// The bytes of data that a "data" chunk of that size holds, with the input at its start; none
// where the size is unsaid. Above 4 GiB the size wraps, as SoX writes it: by name the file's
// size tells how often, with a pad byte after data of odd size.
std::optional<std::int64_t> dataBytes(const Input& input, std::uint32_t size) {
    if (const auto file = input.size()) {
        const std::int64_t rest = *file - input.position();
        if (rest >= kFourGiB && (rest - size) % kFourGiB <= 1) {
            return size + (rest - size) / kFourGiB * kFourGiB;
        }
        if (size != 0 && size <= rest) {
            return size;
        }
    }
    return isPlaceholder(size) ? std::nullopt : std::optional<std::int64_t>(size);
}

// Whether the bytes that follow the data of a stated size, which are left to be read, end it: a
// chunk, whose name is printable, an ID3v1 tag, as some taggers append, zeros to the end, or the
// end. Other bytes are audio that goes on, as that of a WAV above 4 GiB does through a pipe. Data
// of odd size is followed by a pad byte, which some writers leave out.
bool endsData(Input& input, std::int64_t dataBytes, std::size_t frameBytes) {
    const auto partial =
        static_cast<std::size_t>(dataBytes % static_cast<std::int64_t>(frameBytes));
    const auto pad = static_cast<std::size_t>(dataBytes % 2);
    const auto next = input.peek(partial + pad + kMostTrailingZeros + 1);
    const auto endsAt = [&](std::size_t offset) {
        const auto rest = next.subspan(std::min(offset, next.size()));
        const auto printable = [](unsigned char byte) { return byte >= 0x20 && byte <= 0x7e; };
        return rest.size() < 8 || std::all_of(rest.begin(), rest.begin() + 4, printable) ||
               begins(rest, "TAG") ||
               (rest.size() <= kMostTrailingZeros &&
                std::all_of(rest.begin(), rest.end(),
                            [](unsigned char byte) { return byte == 0; }));
    };
    return endsAt(partial + pad) || (pad == 1 && endsAt(partial));
}

// Why a header of integers or floating point can't be read, in the words of a sentence that begins
// with the input's name.
[[noreturn]] void failHeader(const std::string& what) {
    throw Unsupported("can't be read as WAV: its header gives " + what + ".");
}

std::string plural(std::uint32_t count, std::string_view unit) {
    return std::to_string(count) + " " + std::string(unit) + (count == 1 ? "" : "s");
}

// Integers or floating point, in the block that their width gives, or 24-bit integers in the low
// bytes of 32-bit slots, as ALSA's S24_LE is recorded; not compressed. A header of integers or
// floating point that no audio fits throws.
std::optional<Format> readFormat(std::span<const unsigned char> chunk) {
    if (chunk.size() < kPlainFormatBytes) {
        return std::nullopt;
    }
    auto tag = static_cast<std::uint16_t>(littleEndian(chunk.first(2)));
    if (tag == kExtensibleTag && chunk.size() >= kExtensibleFormatBytes) {
        tag = static_cast<std::uint16_t>(littleEndian(chunk.subspan(kSubformatOffset, 2)));
    }
    if (tag != kIntegerTag && tag != kFloatTag) {
        return std::nullopt;
    }
    const std::uint32_t channels = littleEndian(chunk.subspan(2, 2));
    const std::uint32_t rate = littleEndian(chunk.subspan(4, 4));
    const std::uint32_t blockBytes = littleEndian(chunk.subspan(12, 2));
    const std::uint32_t bits = littleEndian(chunk.subspan(14, 2));
    const bool integers = tag == kIntegerTag;
    if (channels == 0) {
        failHeader("0 channels");
    }
    if (rate == 0) {
        failHeader("a rate of 0 Hz");
    }
    const auto encoding = [&]() -> std::optional<Encoding> {
        switch (bits) {
            case 8: return integers ? std::optional(Encoding::unsigned8) : std::nullopt;
            case 16: return integers ? std::optional(Encoding::signed16) : std::nullopt;
            case 24: return integers ? std::optional(Encoding::signed24) : std::nullopt;
            case 32: return integers ? Encoding::signed32 : Encoding::float32;
            case 64: return integers ? std::nullopt : std::optional(Encoding::float64);
            default: return std::nullopt;
        }
    }();
    if (!encoding) {
        failHeader((integers ? "integer samples of " : "floating-point samples of ") +
                   plural(bits, "bit"));
    }
    const std::uint32_t sampleBytes = bits / 8;
    const bool slots = bits == 24 && blockBytes == channels * 4;
    if (blockBytes != channels * sampleBytes && !slots) {
        failHeader("blocks of " + plural(blockBytes, "byte") + " for " +
                   plural(channels, "channel") + " of " + std::to_string(bits) + " bits");
    }
    return Format{*encoding, rate, channels, slots ? std::size_t{4} : sampleBytes};
}

// As a float at full scale ±1, by the steps of libsndfile, which read WAV for zpdsp before: the
// samples, and so the results, stay as they were.
float toFloat(Encoding encoding, const unsigned char* bytes) {
    const auto integer = [&](std::size_t size) {
        // The bytes at the top of a 32-bit word, whose sign they then carry.
        std::uint32_t word = 0;
        for (std::size_t index = 0; index < size; ++index) {
            word |= std::uint32_t{bytes[index]} << (8 * (4 - size + index));
        }
        return static_cast<float>(static_cast<std::int32_t>(word)) * (1.0F / 2147483648.0F);
    };
    switch (encoding) {
        case Encoding::unsigned8: return static_cast<float>(int{bytes[0]} - 128) * (1.0F / 128);
        case Encoding::signed16: return integer(2);
        case Encoding::signed24: return integer(3);
        case Encoding::signed32: return integer(4);
        case Encoding::float32: return std::bit_cast<float>(littleEndian(std::span(bytes, 4)));
        case Encoding::float64: {
            const std::uint64_t bits = littleEndian(std::span(bytes, 4)) |
                                       std::uint64_t{littleEndian(std::span(bytes + 4, 4))} << 32;
            return static_cast<float>(std::bit_cast<double>(bits));
        }
    }
    return 0;
}

class WaveDecoder final : public Decoder {
public:
    // `placeholder` where the size, taken as stated since the file holds it, is one that writers
    // to a pipe leave.
    WaveDecoder(Input& input, const Format& format, std::optional<std::int64_t> dataBytes,
                bool placeholder)
        : input_(input), format_(format), dataBytes_(dataBytes), placeholder_(placeholder) {
        if (dataBytes) {
            declaredFrames_ = *dataBytes / static_cast<std::int64_t>(frameBytes());
        }
    }

    [[nodiscard]] std::uint32_t sampleRate() const override { return format_.sampleRate; }
    [[nodiscard]] std::uint32_t channels() const override { return format_.channels; }
    [[nodiscard]] std::optional<std::int64_t> declaredFrames() const override {
        return declaredFrames_;
    }

    // As many whole frames as have arrived, up to the declared end: what follows it is not audio,
    // and must be a chunk. Where no end is declared, an input that ends inside a frame is cut, but
    // for the byte that pads data of odd size.
    std::size_t read(std::span<std::int16_t> samples) override {
        const std::size_t frameBytes = this->frameBytes();
        if (declaredFrames_ && framesRead_ == *declaredFrames_) {
            if (ended_ || endsData(input_, *dataBytes_, frameBytes)) {
                ended_ = true;
                return 0;
            }
            // A file that a writer to a pipe left its placeholder in goes on to its end.
            if (!placeholder_) {
                ended_ = true;
                failure_ = Failure::runsOn;
                return 0;
            }
            declaredFrames_.reset();
        }
        std::size_t frames = std::min(samples.size() / format_.channels,
                                      std::max(kMostBytesPerRead / frameBytes, std::size_t{1}));
        if (declaredFrames_) {
            frames = std::min<std::size_t>(frames, *declaredFrames_ - framesRead_);
        }
        bytes_.resize(frames * frameBytes);
        while (held_ < frameBytes && frames > 0) {
            const std::size_t got = input_.read(std::span(bytes_).subspan(held_));
            if (got == 0) {
                const bool padded = held_ == 1 && framesRead_ * frameBytes % 2 == 1;
                if (held_ > 0 && !padded) {
                    failure_ = Failure::damage;
                }
                return 0;
            }
            held_ += got;
        }
        const std::size_t whole = held_ / frameBytes;
        for (std::size_t index = 0; index < whole * format_.channels; ++index) {
            samples[index] =
                toSample(toFloat(format_.encoding, &bytes_[index * format_.sampleBytes]));
        }
        // The start of a frame whose rest is yet to come.
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(whole * frameBytes),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(held_), bytes_.begin());
        held_ -= whole * frameBytes;
        framesRead_ += static_cast<std::int64_t>(whole);
        return whole;
    }

    [[nodiscard]] Failure failure() const override { return failure_; }

private:
    [[nodiscard]] std::size_t frameBytes() const { return format_.sampleBytes * format_.channels; }

    Input& input_;
    Format format_;
    Failure failure_ = Failure::none;
    std::optional<std::int64_t> dataBytes_;
    bool placeholder_;
    std::optional<std::int64_t> declaredFrames_;
    bool ended_ = false;
    std::int64_t framesRead_ = 0;
    std::vector<unsigned char> bytes_;
    std::size_t held_ = 0;  // at the front of `bytes_`
};

// The data that follows, of the size that its chunk gives.
std::unique_ptr<Decoder> openUncompressed(Input& input, const Format& format, std::uint32_t size) {
    return std::make_unique<WaveDecoder>(input, format, dataBytes(input, size),
                                         isPlaceholder(size));
}

std::unique_ptr<Decoder> openCompressed(Input& input, std::span<const unsigned char> format,
                                        std::optional<std::uint32_t> factFrames,
                                        std::uint32_t size) {
    // Data above 4 GiB is beyond libsndfile, and decades of GSM.
    const std::optional<std::int64_t> bytes = dataBytes(input, size);
    // SoX's fact count is one that its placeholder gives; with a size of 0 a count may be true,
    // and then tells of a cut.
    if (!bytes && size != 0) {
        factFrames.reset();
    }
    return openCompressedWave(input, format, factFrames,
                              bytes ? std::optional(size) : std::nullopt);
}

}  // namespace

std::unique_ptr<Decoder> openWave(Input& input) {
    if (const auto header = input.peek(12);
        header.size() < 12 || !begins(header, "RIFF") || !begins(header.subspan(8), "WAVE")) {
        return nullptr;
    }
    const std::int64_t start = input.position();
    input.skip(12);
    std::optional<Format> format;
    std::vector<unsigned char> compressed;  // the "fmt " chunk of an encoding not read here
    std::optional<std::uint32_t> factFrames;
    // Where the input ends inside the chunks before the data, all of it is read, which tells the
    // caller of the cut.
    while (input.position() - start < kMostHeaderBytes) {
        std::array<unsigned char, 8> chunk{};
        if (input.peek(chunk.size()).size() < chunk.size()) {
            input.skip(chunk.size());
            return nullptr;
        }
        input.read(chunk);
        const std::uint32_t size = littleEndian(std::span(chunk).last(4));
        if (begins(chunk, "data")) {
            if (format) {
                return openUncompressed(input, *format, size);
            }
            return compressed.empty() ? nullptr
                                      : openCompressed(input, compressed, factFrames, size);
        }
        if (begins(chunk, "fmt ") && size <= kMaxFormatBytes) {
            const auto bytes = input.peek(size);
            format = readFormat(bytes);
            if (!format && bytes.size() >= kPlainFormatBytes) {
                compressed.assign(bytes.begin(), bytes.end());
            } else if (!format) {
                input.skip(bytes.size());
                return nullptr;
            }
        }
        if (begins(chunk, "fact") && size >= 4) {
            factFrames = littleEndian(input.peek(4));
        }
        input.skip(static_cast<std::size_t>(std::min<std::int64_t>(
            std::int64_t{size} + size % 2, kMostHeaderBytes - (input.position() - start))));
    }
    return nullptr;
}

}  // namespace example
