#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "decoder.h"

namespace example {

bool beginsWave(std::span<const unsigned char> bytes) {
    constexpr std::array<std::string_view, 4> kIds{"RIFF", "RIFX", "RF64", "BW64"};
    return std::any_of(kIds.begin(), kIds.end(),
                       [&](std::string_view id) { return begins(bytes, id); });
}

bool credibleChunk(std::span<const unsigned char> header, bool bigEndian) {
    const auto printable = [](unsigned char byte) { return byte >= 0x20 && byte <= 0x7e; };
    return std::all_of(header.begin(), header.begin() + 4, printable) ||
           (bigEndian ? example::bigEndian(header.last(4)) : littleEndian(header.last(4))) != 0;
}

bool chainEnds(std::span<const unsigned char> bytes, bool bigEndian) {
    std::size_t offset = 0;
    while (offset + 8 <= bytes.size()) {
        const auto header = bytes.subspan(offset, 8);
        if (!credibleChunk(header, bigEndian)) {
            return false;
        }
        const std::uint32_t size =
            bigEndian ? example::bigEndian(header.last(4)) : littleEndian(header.last(4));
        if (size > bytes.size() - offset - 8) {
            return false;
        }
        offset += 8 + size;
        if (offset == bytes.size()) {
            return true;
        }
        offset += size % 2;
    }
    return offset == bytes.size();
}

bool chainEndsAfter(std::span<const unsigned char> bytes, bool oddData, bool bigEndian) {
    return chainEnds(bytes, bigEndian) ||
           (oddData && !bytes.empty() && bytes[0] == 0 && chainEnds(bytes.subspan(1), bigEndian));
}

namespace {

// Writers to a pipe can't know the data's size, and leave 0 or the largest size that they may
// write, less what they keep for the chunks that they append. Below 2^31 the window reaches 64 KiB,
// as GStreamer's wavenc leaves 0x7fff0000, and 8 KiB further, for a writer that rounds such a
// placeholder down to whole blocks, as SoX and espeak-ng round 0x7ffff000 (to 4158 bytes below 2^31
// for GSM); oggdec leaves 0x7fffffd3, LAME and opusdec 0x7fffffff. Above 2^31 it reaches 8 KiB,
// past arecord's 0x80000000, for a writer that counts its header in. Below 2^32 it reaches as far
// as below 2^31, past FFmpeg's 0xffffffff. A real size lands in the window about once in 28,000,
// and by name it is taken where the file holds it all.
constexpr std::int64_t kPlaceholderBelow = (64 + 8) * 1024;
constexpr std::int64_t kPlaceholderAbove = 8 * 1024;
constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;
constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;

// Zeros after the data end it where they run to the end of the input, fewer than the 4 GiB that
// the audio of a WAV above 4 GiB, whose size wrapped, goes on past its stated size: a pipe can't
// tell such audio of silence from zeros that pad a file.
constexpr std::int64_t kMostTrailingZeros = kFourGiB - 1;

// Through a pipe, the chunks after the data are looked at as far as this, in memory.
constexpr std::size_t kMostBytesAhead = std::size_t{16} << 20;

// An ID3v1 tag, which some taggers append to any file.
constexpr std::int64_t kId3v1Bytes = 128;

// A chain of chunks after the data that goes on longer is none.
constexpr int kMostChunksAfter = 1024;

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

// An RF64 file gives the sizes of its RIFF and of its data in 64 bits, in a "ds64" chunk that comes
// first, and 0xffffffff in their 32-bit fields.
constexpr std::size_t kDs64Bytes = 28;
constexpr std::uint32_t kSizeInDs64 = 0xffff'ffff;

// SoX reads a big-endian WAV right, which FFmpeg 5.1 reads as little-endian.
constexpr std::string_view kBySoxToWav = "sox -R IN -b 16 -e signed-integer OUT.wav";

// SoX takes a WAV's size as stated, which where it is unsaid cuts the audio at a placeholder, or
// gives none of RF64's 0.
constexpr Conversions kBySoxToTheEnd{"sox -R --ignore-length IN -r 44100 OUT.wav",
                                     "sox -R --ignore-length IN -c 2 OUT.wav",
                                     "sox -R --ignore-length IN -c 2 -r 44100 OUT.wav"};

enum class Encoding { unsigned8, signed16, signed24, signed32, float32, float64 };

struct Format {
    Encoding encoding;
    std::uint32_t sampleRate;
    std::uint32_t channels;
    std::size_t sampleBytes;
};

// How a file's header lays out its numbers: RIFF least significant byte first, RIFX, as SoX writes
// with -B, most significant first, samples included.
struct ByteOrder {
    bool bigEndian = false;

    [[nodiscard]] std::uint32_t number(std::span<const unsigned char> bytes) const {
        return bigEndian ? example::bigEndian(bytes) : littleEndian(bytes);
    }
};

// The data's size as its chunk gives it: the bytes, none where the size is unsaid, and whether
// the field holds a size that writers to a pipe leave.
struct DataSize {
    std::optional<std::int64_t> bytes;
    bool placeholder;
    std::uint32_t stated;  // in the chunk's field
};

bool isPlaceholder(std::int64_t size) {
    return size == 0 ||
           (size >= kTwoGiB - kPlaceholderBelow && size <= kTwoGiB + kPlaceholderAbove) ||
           (size >= kFourGiB - kPlaceholderBelow && size < kFourGiB);
}

// The bytes of data that a "data" chunk of that size holds, with the input at its start; none
// where the size is unsaid. Above 4 GiB the size wraps, as SoX writes it: by name the file's
// size tells how often, with a pad byte after data of odd size.
std::optional<std::int64_t> dataBytes(const Input& input, std::int64_t size) {
    if (const auto file = input.size()) {
        const std::int64_t rest = *file - input.position();
        if (size < kFourGiB && rest >= kFourGiB && (rest - size) % kFourGiB <= 1) {
            return size + (rest - size) / kFourGiB * kFourGiB;
        }
        if (size != 0 && size <= rest) {
            return size;
        }
    }
    return isPlaceholder(size) ? std::nullopt : std::optional<std::int64_t>(size);
}

// What follows the data, looked at without reading it: by name as far as the file goes, through a
// pipe as far as kMostBytesAhead.
class Ahead {
public:
    Ahead(Input& input, ByteOrder order) : input_(input), order_(order) {}

    // Whether the data of that stated size, which are left to be read, is followed by what ends
    // it: the end, a chain of chunks whose sizes fit and that reaches the end, an ID3v1 tag, or
    // zeros to the end where `zeros`. Data of odd size is followed by a pad byte, which some
    // writers leave out; data that ends inside a frame leaves the rest of that frame out.
    bool endsData(std::int64_t dataBytes, std::size_t frameBytes, bool zeros) {
        const std::int64_t partial = dataBytes % static_cast<std::int64_t>(frameBytes);
        const std::int64_t pad = dataBytes % 2;
        if (endsAt(partial + pad, zeros) || (pad == 1 && endsAt(partial, zeros))) {
            return true;
        }
        return zeros && !input_.size() && zerosThrough(partial);
    }

private:
    // Whether the input holds at least `offset` bytes past its position.
    bool holds(std::int64_t offset) {
        if (const auto file = input_.size()) {
            return offset <= *file - input_.position();
        }
        return offset <= static_cast<std::int64_t>(kMostBytesAhead) &&
               input_.peek(static_cast<std::size_t>(offset)).size() ==
                   static_cast<std::size_t>(offset);
    }
    bool endsHere(std::int64_t offset) { return holds(offset) && !holds(offset + 1); }

    std::span<const unsigned char> at(std::int64_t offset, std::size_t size) {
        if (input_.size()) {
            bytes_.resize(size);
            bytes_.resize(input_.readAt(input_.position() + offset, bytes_));
            return bytes_;
        }
        const auto ahead = input_.peek(static_cast<std::size_t>(offset) + size);
        return ahead.subspan(std::min(static_cast<std::size_t>(offset), ahead.size()));
    }

    // Whether what is at `offset` ends the data: a chain of chunks, each after the last one's pad
    // byte, up to the end, an ID3v1 tag or zeros (where `zeros`).
    bool endsAt(std::int64_t offset, bool zeros) {
        for (int chunks = 0; chunks <= kMostChunksAfter; ++chunks) {
            if (!holds(offset + 8) || (chunks > 0 && endsHere(offset))) {
                return holds(offset);
            }
            if (endsHere(offset + kId3v1Bytes) && begins(at(offset, 3), "TAG")) {
                return true;
            }
            if (zeros && zerosToEnd(offset)) {
                return true;
            }
            const auto header = at(offset, 8);
            if (header.size() < 8 || !credibleChunk(header, order_.bigEndian)) {
                return false;
            }
            const std::uint32_t size = order_.number(header.last(4));
            offset += 8 + std::int64_t{size};
            if (!holds(offset)) {
                return false;
            }
            offset += size % 2 == 1 && !endsHere(offset) ? 1 : 0;
        }
        return false;
    }

    // Whether from `offset` to the end, which a pipe must show within kMostBytesAhead here, there
    // are zeros only, fewer than kMostTrailingZeros.
    bool zerosToEnd(std::int64_t offset) {
        constexpr std::size_t kPiece = 1 << 20;
        if (const auto file = input_.size()) {
            const std::int64_t end = *file - input_.position();
            if (end - offset > kMostTrailingZeros) {
                return false;
            }
            for (std::int64_t from = offset; from < end; from += kPiece) {
                const auto piece = at(from, kPiece);
                if (piece.empty() || !allZero(piece)) {
                    return false;
                }
            }
            return true;
        }
        // Through a pipe, looked at in growing pieces, as the first byte that is not zero tells.
        for (auto size = static_cast<std::size_t>(offset) + kPiece;; size *= 2) {
            const auto ahead = input_.peek(std::min(size, kMostBytesAhead + 1));
            if (ahead.size() < static_cast<std::size_t>(offset) ||
                !allZero(ahead.subspan(static_cast<std::size_t>(offset)))) {
                return false;
            }
            if (ahead.size() < size) {
                return ahead.size() <= kMostBytesAhead;
            }
        }
    }

    // Through a pipe, whether zeros run from `offset` to the end, fewer than kMostTrailingZeros:
    // they are read, as what follows is refused where they don't.
    bool zerosThrough(std::int64_t offset) {
        input_.skip(static_cast<std::size_t>(offset));
        for (std::int64_t count = 0; count <= kMostTrailingZeros;) {
            const auto piece = input_.peek(64 * 1024);
            if (piece.empty()) {
                return true;
            }
            if (!allZero(piece)) {
                return false;
            }
            count += static_cast<std::int64_t>(piece.size());
            input_.skip(piece.size());
        }
        return false;
    }

    static bool allZero(std::span<const unsigned char> bytes) {
        return std::all_of(bytes.begin(), bytes.end(),
                           [](unsigned char byte) { return byte == 0; });
    }

    Input& input_;
    ByteOrder order_;
    std::vector<unsigned char> bytes_;  // read by name
};

// Why a header of integers or floating point can't be read, in the words of a sentence that begins
// with the input's name.
[[noreturn]] void failHeader(const std::string& what) {
    throw Unsupported("can't be read as WAV: its header gives " + what + ".");
}

std::string plural(std::uint32_t count, std::string_view unit) {
    return std::to_string(count) + " " + std::string(unit) + (count == 1 ? "" : "s");
}

// Integers or floating point, each in the whole bytes that its bits take, at their top, as 12 bits
// in 16 or 20 in 24, or 24-bit integers in the low bytes of 32-bit slots, as ALSA's S24_LE is
// recorded; not compressed. The block that a header gives says nothing more, as the other readers
// take it. A header of integers or floating point that no audio fits throws.
std::optional<Format> readFormat(std::span<const unsigned char> chunk, ByteOrder order) {
    if (chunk.size() < kPlainFormatBytes) {
        return std::nullopt;
    }
    auto tag = static_cast<std::uint16_t>(order.number(chunk.first(2)));
    if (tag == kExtensibleTag && chunk.size() >= kExtensibleFormatBytes) {
        tag = static_cast<std::uint16_t>(order.number(chunk.subspan(kSubformatOffset, 2)));
    }
    if (tag != kIntegerTag && tag != kFloatTag) {
        return std::nullopt;
    }
    const std::uint32_t channels = order.number(chunk.subspan(2, 2));
    const std::uint32_t rate = order.number(chunk.subspan(4, 4));
    const std::uint32_t blockBytes = order.number(chunk.subspan(12, 2));
    const std::uint32_t bits = order.number(chunk.subspan(14, 2));
    const bool integers = tag == kIntegerTag;
    if (channels == 0) {
        failHeader("0 channels");
    }
    if (rate == 0) {
        failHeader("a rate of 0 Hz");
    }
    if (integers ? bits == 0 || bits > 32 : bits != 32 && bits != 64) {
        failHeader((integers ? "integer samples of " : "floating-point samples of ") +
                   plural(bits, "bit"));
    }
    // As 24-bit integers in the low bytes of 32-bit slots, ALSA's S24_LE.
    const bool lowBytes = integers && bits == 24 && blockBytes == channels * 4;
    const std::size_t sampleBytes = lowBytes ? 4 : (bits + 7) / 8;
    if (!integers) {
        return Format{bits == 32 ? Encoding::float32 : Encoding::float64, rate, channels,
                      sampleBytes};
    }
    constexpr std::array kByWidth{Encoding::unsigned8, Encoding::signed16, Encoding::signed24,
                                  Encoding::signed32};
    return Format{lowBytes ? Encoding::signed24 : kByWidth.at(sampleBytes - 1), rate, channels,
                  sampleBytes};
}

// As a float at full scale ±1, by the steps of libsndfile, which read WAV for zpdsp before: the
// samples, and so the results, stay as they were. The bytes are least significant first.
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
    WaveDecoder(Input& input, const Format& format, ByteOrder order, DataSize size)
        : input_(input), format_(format), order_(order), size_(size) {
        if (size.bytes) {
            declaredFrames_ = *size.bytes / static_cast<std::int64_t>(frameBytes());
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
            // Past a placeholder, zeros are more audio, of silence.
            if (ended_ ||
                Ahead(input_, order_).endsData(*size_.bytes, frameBytes, !size_.placeholder)) {
                ended_ = true;
                return 0;
            }
            // A file that a writer to a pipe left its placeholder in goes on to its end.
            if (!size_.placeholder) {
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
                if (held_ > 0 && !padded && !endsInChunk()) {
                    failure_ = Failure::damage;
                }
                held_ = 0;
                return 0;
            }
            held_ += got;
        }
        const std::size_t whole = held_ / frameBytes;
        if (!declaredFrames_) {
            keepRecent(std::span(bytes_).first(whole * frameBytes));
        }
        for (std::size_t index = 0; index < whole * format_.channels; ++index) {
            unsigned char* sample = &bytes_[index * format_.sampleBytes];
            if (order_.bigEndian) {
                std::reverse(sample, sample + format_.sampleBytes);
            }
            samples[index] = toSample(toFloat(format_.encoding, sample));
        }
        // The start of a frame whose rest is yet to come.
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(whole * frameBytes),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(held_), bytes_.begin());
        held_ -= whole * frameBytes;
        framesRead_ += static_cast<std::int64_t>(whole);
        return whole;
    }

    [[nodiscard]] Failure failure() const override { return failure_; }

    [[nodiscard]] const Conversions* conversions() const override {
        return size_.placeholder ? &kBySoxToTheEnd : nullptr;
    }

private:
    [[nodiscard]] std::size_t frameBytes() const { return format_.sampleBytes * format_.channels; }

    // The last of the frames read, whole ones, where the data's size is unsaid.
    void keepRecent(std::span<const unsigned char> frames) {
        const std::size_t frameBytes = this->frameBytes();
        const std::size_t most =
            (kMostBytesOfLastChunks + frameBytes - 1) / frameBytes * frameBytes;
        if (frames.size() >= most) {
            recent_.assign(frames.end() - static_cast<std::ptrdiff_t>(most), frames.end());
            return;
        }
        recent_.insert(recent_.end(), frames.begin(), frames.end());
        if (recent_.size() > most) {
            recent_.erase(recent_.begin(),
                          recent_.begin() + static_cast<std::ptrdiff_t>(recent_.size() - most));
        }
    }

    // Whether the input, which ended inside a frame, ends with a chain of chunks from the start
    // of a frame, read as frames as the other readers read it: GStreamer's wavenc appends a LIST
    // chunk to data of unsaid size.
    [[nodiscard]] bool endsInChunk() {
        recent_.insert(recent_.end(), bytes_.begin(),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(held_));
        const std::int64_t first = framesRead_ * static_cast<std::int64_t>(frameBytes()) -
                                   static_cast<std::int64_t>(recent_.size() - held_);
        for (std::size_t start = 0; start + 8 <= recent_.size(); start += frameBytes()) {
            if (chainEndsAfter(std::span(recent_).subspan(start),
                               (first + static_cast<std::int64_t>(start)) % 2 == 1,
                               order_.bigEndian)) {
                return true;
            }
        }
        return false;
    }

    Input& input_;
    Format format_;
    ByteOrder order_;
    DataSize size_;
    Failure failure_ = Failure::none;
    std::optional<std::int64_t> declaredFrames_;
    bool ended_ = false;
    std::int64_t framesRead_ = 0;
    std::vector<unsigned char> bytes_;
    std::size_t held_ = 0;  // at the front of `bytes_`
    std::vector<unsigned char> recent_;
};

std::unique_ptr<Decoder> openCompressed(Input& input, std::span<const unsigned char> format,
                                        std::optional<std::uint32_t> factFrames, DataSize size) {
    // SoX's fact count is one that its placeholder gives; with a size of 0 a count may be true,
    // and then tells of a cut. Data above 4 GiB is beyond libsndfile, and decades of GSM.
    if (!size.bytes && size.stated != 0) {
        factFrames.reset();
    }
    return openCompressedWave(input, format, factFrames,
                              size.bytes ? std::optional(size.stated) : std::nullopt);
}

// How a header that beginsWave() keeps its numbers, and whether the data's size is in a "ds64"
// chunk, as RF64 and BW64 keep it.
struct Header {
    ByteOrder order;
    bool wide;
};

std::optional<Header> headerOf(std::span<const unsigned char> bytes) {
    if (bytes.size() < 12 || !beginsWave(bytes) || !begins(bytes.subspan(8), "WAVE")) {
        return std::nullopt;
    }
    return Header{{begins(bytes, "RIFX")}, !begins(bytes, "RIFF") && !begins(bytes, "RIFX")};
}

}  // namespace

std::unique_ptr<Decoder> openWave(Input& input) {
    const auto header = headerOf(input.peek(12));
    if (!header) {
        return nullptr;
    }
    const ByteOrder order = header->order;
    const std::int64_t start = input.position();
    input.skip(12);
    std::optional<Format> format;
    std::vector<unsigned char> compressed;  // the "fmt " chunk of an encoding not read here
    std::optional<std::uint32_t> factFrames;
    std::optional<std::int64_t> wideDataBytes;  // of RF64
    // Where the input ends inside the chunks before the data, all of it is read, which tells the
    // caller of the cut.
    while (input.position() - start < kMostHeaderBytes) {
        std::array<unsigned char, 8> chunk{};
        if (input.peek(chunk.size()).size() < chunk.size()) {
            input.skip(chunk.size());
            return nullptr;
        }
        input.read(chunk);
        const std::uint32_t size = order.number(std::span(chunk).last(4));
        if (begins(chunk, "data")) {
            // RF64's size of 0 is unsaid, as FFmpeg leaves it through a pipe.
            const bool wide = header->wide && size == kSizeInDs64 && wideDataBytes;
            const std::int64_t stated = wide ? *wideDataBytes : size;
            const DataSize data{
                wide && stated == 0 ? std::nullopt : dataBytes(input, stated),
                wide ? stated == 0 : isPlaceholder(stated),
                static_cast<std::uint32_t>(std::min<std::int64_t>(stated, kSizeInDs64))};
            if (format) {
                return std::make_unique<WaveDecoder>(input, *format, order, data);
            }
            if (!compressed.empty() && order.bigEndian) {
                throw Unsupported(
                    "is a big-endian WAV of a compressed encoding, which zpdsp "
                    "doesn't read; convert it with: " +
                    std::string(kBySoxToWav));
            }
            return compressed.empty() ? nullptr
                                      : openCompressed(input, compressed, factFrames, data);
        }
        if (begins(chunk, "ds64") && header->wide && size >= kDs64Bytes) {
            if (const auto sizes = input.peek(kDs64Bytes); sizes.size() == kDs64Bytes) {
                wideDataBytes = littleEndian(sizes.subspan(8, 4)) |
                                std::int64_t{littleEndian(sizes.subspan(12, 4))} << 32;
            }
        }
        if (begins(chunk, "fmt ") && size <= kMaxFormatBytes) {
            const auto bytes = input.peek(size);
            format = readFormat(bytes, order);
            if (!format && bytes.size() >= kPlainFormatBytes) {
                compressed.assign(bytes.begin(), bytes.end());
            } else if (!format) {
                input.skip(bytes.size());
                return nullptr;
            }
        }
        if (begins(chunk, "fact") && size >= 4) {
            factFrames = order.number(input.peek(4));
        }
        input.skip(static_cast<std::size_t>(std::min<std::int64_t>(
            std::int64_t{size} + size % 2, kMostHeaderBytes - (input.position() - start))));
    }
    return nullptr;
}

}  // namespace example
