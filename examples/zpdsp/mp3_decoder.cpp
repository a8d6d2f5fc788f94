#include <mpg123.h>

#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "decoder.h"

namespace example {
namespace {

// A VBRI frame, which libmpg123 decodes as silence, counts the frames of all at a fixed place.
constexpr std::size_t kVbriBodyOffset = 32;
constexpr std::size_t kVbriFramesOffset = kVbriBodyOffset + 14;

// Where libmpg123 loses the stream, the bytes it has taken in but not yet parsed are among these.
constexpr std::size_t kRecentBytes = 256 * 1024;

// The longest frame: layer II at 384 kbit/s and 8 kHz, with padding.
constexpr std::size_t kMaxFrameBytes = 6913;

// A frame that the input begins with, or that follows the end of one it begins inside, counts as
// the first where the next ones agree with it: a header's 4 bytes come by chance in other data.
constexpr std::size_t kConfirmingFrames = 3;
constexpr std::size_t kSearchBytes = (kConfirmingFrames + 1) * kMaxFrameBytes;

// What a read of zeros in front of the first frame asks for, and the most that are skipped: an
// input of zeros alone, such as /dev/zero, holds no audio however long it goes on.
constexpr std::size_t kZerosBytes = 4096;
constexpr std::int64_t kMostZeros = 1 << 20;

using Handle = std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)>;

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
}

// Whether the version, the layer and the rate of a header are none of the reserved ones.
bool isOfKnownKind(std::span<const unsigned char> header) {
    return ((header[1] >> 3) & 3U) != 1 && ((header[1] >> 1) & 3U) != 0 &&
           ((header[2] >> 2) & 3U) != 3;
}

// The bytes of the frame whose header begins `bytes`, or 0 where they begin none.
std::size_t mpegFrameBytes(std::span<const unsigned char> bytes) {
    // In kbit/s, by bitrate index, for MPEG-1 layers I, II, III, then MPEG-2 layers I and II or
    // III.
    static constexpr std::array<std::array<std::uint16_t, 15>, 5> kBitrates{{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
    }};
    static constexpr std::array<std::uint32_t, 3> kMpeg1Rates{44100, 48000, 32000};
    if (bytes.size() < 4 || bytes[0] != 0xff || (bytes[1] & 0xe0) != 0xe0) {
        return 0;
    }
    const unsigned version = (bytes[1] >> 3) & 3U;  // 3 for MPEG-1, 2 for MPEG-2, 0 for MPEG-2.5
    const unsigned layer = 4 - ((bytes[1] >> 1) & 3U);
    const unsigned bitrateIndex = bytes[2] >> 4;
    const unsigned rateIndex = (bytes[2] >> 2) & 3U;
    // Free format is left out: its frames give no length.
    if (!isOfKnownKind(bytes) || bitrateIndex == 0 || bitrateIndex == 15) {
        return 0;
    }
    const bool mpeg1 = version == 3;
    const std::uint32_t rate = kMpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const std::uint32_t bitrate = 1000 * kBitrates[mpeg1        ? layer - 1
                                                   : layer == 1 ? 3
                                                                : 4][bitrateIndex];
    const std::uint32_t padding = (bytes[2] >> 1) & 1U;
    if (layer == 1) {
        return 4 * (12 * bitrate / rate + padding);
    }
    return (layer == 3 && !mpeg1 ? 72 : 144) * bitrate / rate + padding;
}

// Whether a frame begins there and is followed by another, or by the end.
bool frameAt(std::span<const unsigned char> bytes, bool atEnd) {
    const std::size_t size = mpegFrameBytes(bytes);
    return size > 0 &&
           (size == bytes.size() ? atEnd
                                 : mpegFrameBytes(bytes.subspan(std::min(size, bytes.size()))) > 0);
}

// Whether a header begins there whose bitrate is left to be found from the distance to the next.
bool isFreeFormat(std::span<const unsigned char> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0 &&
           (bytes[2] >> 4) == 0;
}

// The version, layer and rate of a header, which stay from frame to frame.
unsigned streamKind(std::span<const unsigned char> header) {
    return (header[1] & 0x1eU) << 8 | (header[2] & 0x0cU);
}

// Whether a frame begins there that the next ones confirm, or the end of the input that comes
// right after one of them.
bool confirmedFrameAt(std::span<const unsigned char> bytes, bool atEnd) {
    std::size_t offset = 0;
    for (std::size_t frame = 0; frame < kConfirmingFrames; ++frame) {
        if (frame > 0 && offset >= bytes.size()) {
            return atEnd && offset == bytes.size();
        }
        const std::size_t size = mpegFrameBytes(bytes.subspan(offset));
        if (size == 0 || streamKind(bytes.subspan(offset)) != streamKind(bytes)) {
            return false;
        }
        offset += size;
    }
    return true;
}

// Whether frames begin the bytes and the bytes end inside one of them, as a cut does. A frame of
// free format has the bytes of the one before, less its padding: `freeBytes`.
bool cutInsideFrame(std::span<const unsigned char> bytes, std::size_t freeBytes) {
    while (!bytes.empty() && bytes[0] == 0xff) {
        if (bytes.size() < 4) {
            return bytes.size() < 2 || (bytes[1] & 0xe0) == 0xe0;
        }
        const std::size_t size =
            isFreeFormat(bytes) ? freeBytes + ((bytes[2] >> 1) & 1U) : mpegFrameBytes(bytes);
        if (size == 0) {
            return false;
        }
        if (size > bytes.size()) {
            return true;
        }
        bytes = bytes.subspan(size);
    }
    return false;
}

// Follows the frames in the bytes given to libmpg123, past zeros and the tags that may come
// between them, as where files are joined: where other bytes come before a frame, libmpg123 has
// found the stream again after a loss, and says nothing of it.
class FrameWalk {
public:
    // After more bytes were given: `recent` are the last of the `given` bytes.
    void follow(std::span<const unsigned char> recent, std::int64_t given) {
        const std::int64_t base = given - static_cast<std::int64_t>(recent.size());
        while (!resynced_ && next_ < given) {
            if (next_ < base) {
                return;  // too far behind to tell
            }
            const auto at = recent.subspan(static_cast<std::size_t>(next_ - base));
            if (lost_) {
                if (at.size() < 2 * kMaxFrameBytes) {
                    return;
                }
                resynced_ = frameAt(at.first(2 * kMaxFrameBytes), false);
                ++next_;
                continue;
            }
            const std::size_t step = stepAt(at);
            if (step == 0) {
                return;
            }
            lost_ = step == kLost;
            next_ += lost_ ? 0 : static_cast<std::int64_t>(step);
        }
    }

    // Free format gives no frame length to follow.
    void stop() { next_ = std::numeric_limits<std::int64_t>::max(); }

    [[nodiscard]] bool resynced() const { return resynced_; }

private:
    static constexpr std::size_t kLost = std::numeric_limits<std::size_t>::max();

    // The bytes of the frame, tag or zeros that begin `at`: 0 where more are needed to tell.
    static std::size_t stepAt(std::span<const unsigned char> at) {
        constexpr std::size_t kId3Bytes = 10;
        constexpr std::size_t kId3v1Bytes = 128;
        constexpr std::size_t kApeBytes = 32;
        constexpr std::uint32_t kApeHeaderFlag = 1U << 29;
        if (!at.empty() && at[0] == 0) {
            return static_cast<std::size_t>(
                std::ranges::find_if(at, [](unsigned char byte) { return byte != 0; }) -
                at.begin());
        }
        if (at.size() < 4) {
            return 0;
        }
        if (const std::size_t frame = mpegFrameBytes(at); frame > 0) {
            return frame;
        }
        if (begins(at, "ID3")) {
            if (at.size() < kId3Bytes) {
                return 0;
            }
            std::size_t size = 0;
            for (const unsigned char byte : at.subspan(6, 4)) {
                size = size << 7 | (byte & 0x7fU);
            }
            return kId3Bytes + size + ((at[5] & 0x10U) != 0 ? kId3Bytes : 0);
        }
        if (begins(at, "TAG")) {
            return kId3v1Bytes;
        }
        if (begins(at, "APETAG")) {
            if (at.size() < kApeBytes) {
                return 0;
            }
            const bool header = (littleEndian(at.subspan(20, 4)) & kApeHeaderFlag) != 0;
            return kApeBytes + (header ? littleEndian(at.subspan(12, 4)) : 0);
        }
        return kLost;
    }

    std::int64_t next_ = 0;  // where the next frame, tag or zeros begin, or the search goes on
    bool lost_ = false;
    bool resynced_ = false;
};

// An ID3v2 tag that states a size of 0, as FFmpeg writes one to a pipe, where it can't go back to
// write the size: its frames, each an id of 4 capitals or digits, the size of the rest (in 7-bit
// bytes from version 4 on) and 2 bytes of flags, are followed as far as they go. Where MPEG audio
// frames follow them, after padding of zeros, they end the tag; elsewhere, the bytes that follow
// may be anything, and nothing tells where the tag ends.
constexpr std::size_t kId3HeaderBytes = 10;
constexpr std::size_t kId3FrameHeaderBytes = 10;
// A cover is the largest frame, of a few MB at most; a larger tag is held in memory no further.
constexpr std::size_t kMostUnsizedTagBytes = 16 << 20;
// Writers leave room after the frames: FFmpeg 10 bytes, others a few KB.
constexpr std::size_t kMostId3PaddingBytes = 64 * 1024;

bool isId3FrameId(std::span<const unsigned char> id) {
    return std::ranges::all_of(id, [](unsigned char byte) {
        return (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
    });
}

// The frame count of a VBRI frame, in samples; called while it is the frame that is yet to decode.
std::optional<std::int64_t> vbriLength(mpg123_handle* handle) {
    unsigned char* body = nullptr;
    std::size_t size = 0;
    if (mpg123_framedata(handle, nullptr, &body, &size) != MPG123_OK ||
        size < kVbriFramesOffset + 4 || std::memcmp(body + kVbriBodyOffset, "VBRI", 4) != 0) {
        return std::nullopt;
    }
    return std::int64_t{bigEndian32(body + kVbriFramesOffset)} * mpg123_spf(handle);
}

// Whether the first frame is an Info or Xing frame whose count is 0, which counts nothing.
bool countsNoFrames(std::span<const unsigned char> bytes) {
    if (mpegFrameBytes(bytes) == 0) {
        return false;
    }
    // The side information that precedes the tag, by version and channel mode.
    const bool mpeg1 = ((bytes[1] >> 3) & 3U) == 3;
    const bool mono = (bytes[3] >> 6) == 3;
    const std::size_t tag = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    constexpr std::uint32_t kFramesFlag = 1;
    if (bytes.size() < tag + 12 ||
        (!begins(bytes.subspan(tag), "Xing") && !begins(bytes.subspan(tag), "Info"))) {
        return false;
    }
    return (bigEndian32(&bytes[tag + 4]) & kFramesFlag) != 0 && bigEndian32(&bytes[tag + 8]) == 0;
}

class Mp3Decoder final : public Decoder {
public:
    explicit Mp3Decoder(Input& input)
        : input_(input), handle_(mpg123_new(nullptr, nullptr), mpg123_delete) {
        if (handle_ == nullptr) {
            throw std::bad_alloc();
        }
    }

    // False if no MPEG audio frame begins near the start of the input.
    bool open() {
        mpg123_handle* handle = handle_.get();
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (!skipToFirstFrame()) {
            return false;
        }
        const auto head = input_.peek(kMaxFrameBytes);
        const bool countless = countsNoFrames(head);
        // Free format gives no frame length: libmpg123 finds it by looking ahead, which a stream
        // that can't seek allows only with a buffer.
        const bool freeFormat = isFreeFormat(head);
        const long flags = MPG123_QUIET | (freeFormat ? MPG123_SEEKBUFFER : 0);
        if (freeFormat) {
            walk_.stop();
        }
        if (mpg123_param(handle, MPG123_ADD_FLAGS, flags, 0) != MPG123_OK ||
            !allowSixteenBits(handle) ||
            mpg123_replace_reader_handle(handle, readInput, nullptr, nullptr) != MPG123_OK ||
            !succeeds(mpg123_open_handle(handle, this)) ||
            !succeeds(mpg123_getformat(handle, &rate, &channels, &encoding))) {
            return false;
        }
        // Later frames of another kind are converted to the first one's rate and channels.
        mpg123_format_none(handle);
        mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
        sampleRate_ = static_cast<std::uint32_t>(rate);
        channels_ = static_cast<std::uint32_t>(channels);
        // By its Info or Xing frame, less the encoder's delay and padding that a LAME tag states,
        // which the decoder leaves out. Without a file size there is no other length. A count of 0
        // counts nothing, and through its buffer libmpg123 gives 0 where nothing counts.
        if (const off_t length = mpg123_length(handle); !countless) {
            declaredFrames_ = length > 0 ? std::optional<std::int64_t>(length) : vbriLength(handle);
        }
        return true;
    }

    [[nodiscard]] std::uint32_t sampleRate() const override { return sampleRate_; }
    [[nodiscard]] std::uint32_t channels() const override { return channels_; }
    [[nodiscard]] std::optional<std::int64_t> declaredFrames() const override {
        return declaredFrames_;
    }

    // Up to the decoder's end, and not to a length guessed from the size of the file.
    std::size_t read(std::span<std::int16_t> samples) override {
        const std::size_t frameBytes = sizeof(std::int16_t) * channels_;
        for (;;) {
            std::size_t bytes = 0;
            const int result =
                mpg123_read(handle_.get(), samples.data(), samples.size_bytes(), &bytes);
            shield_.rethrow();
            const bool more = result == MPG123_OK || result == MPG123_NEW_FORMAT;
            framesRead_ += static_cast<std::int64_t>(bytes / frameBytes);
            if (!more && !readAll() &&
                (inputEndsInsideFrame() || walk_.resynced() ||
                 (result != MPG123_DONE && framesFollow()))) {
                failure_ = Failure::damage;
            }
            if (bytes > 0 || !more) {
                return bytes / frameBytes;
            }
        }
    }

    [[nodiscard]] Failure failure() const override { return failure_; }

private:
    // What a call of libmpg123's that may have read gave, once what the reader threw is thrown.
    bool succeeds(int result) {
        shield_.rethrow();
        return result == MPG123_OK;
    }

    // Skips what comes before the first frame: zeros, or the end of a frame that the input begins
    // inside, as a capture of a broadcast does. False where no frame begins within reach.
    bool skipToFirstFrame() {
        skipZeros();
        const auto head = input_.peek(kSearchBytes);
        const bool atEnd = head.size() < kSearchBytes;
        for (std::size_t offset = 0; offset < std::min(head.size(), kMaxFrameBytes); ++offset) {
            if (confirmedFrameAt(head.subspan(offset), atEnd)) {
                input_.skip(offset);
                return true;
            }
        }
        // Of free format, or a lone frame; libmpg123 tells. A header of a reserved version, layer
        // or rate, as AAC's ADTS headers are to MPEG audio, is none: libmpg123 would find headers
        // by chance in what follows, and decode noise.
        return mpegFrameBytes(head) > 0 || (isFreeFormat(head) && isOfKnownKind(head));
    }

    // Which some writers leave between a tag and the first frame.
    void skipZeros() {
        const std::int64_t start = input_.position();
        for (auto ahead = input_.peek(kZerosBytes);
             !ahead.empty() && ahead[0] == 0 && input_.position() - start < kMostZeros;
             ahead = input_.peek(kZerosBytes)) {
            const auto other =
                std::ranges::find_if(ahead, [](unsigned char byte) { return byte != 0; });
            input_.skip(static_cast<std::size_t>(other - ahead.begin()));
        }
    }

    // libmpg123 gets no way to seek, so it learns no file size, from which it would guess a length.
    static mpg123_ssize_t readInput(void* decoder, void* bytes, std::size_t size) {
        auto& self = *static_cast<Mp3Decoder*>(decoder);
        return self.shield_.shield(mpg123_ssize_t{-1}, [&] {
            const std::span read(
                static_cast<unsigned char*>(bytes),
                self.input_.read(std::span(static_cast<unsigned char*>(bytes), size)));
            auto& recent = self.recent_;
            recent.insert(recent.end(), read.begin(), read.end());
            if (recent.size() > 2 * kRecentBytes) {
                recent.erase(recent.begin(), recent.end() - kRecentBytes);
            }
            self.delivered_ += static_cast<std::int64_t>(read.size());
            self.walk_.follow(recent, self.delivered_);
            return static_cast<mpg123_ssize_t>(read.size());
        });
    }

    // Whether the input has ended inside a frame after the last that libmpg123 parsed.
    bool inputEndsInsideFrame() {
        mpg123_frameinfo2 frame{};
        if (!input_.peek(1).empty() || mpg123_info(handle_.get(), &frame) != MPG123_OK ||
            frame.framesize < 4) {
            return false;
        }
        const auto last = static_cast<std::size_t>(frame.framesize);
        const std::int64_t rest = delivered_ - mpg123_framepos(handle_.get()) - frame.framesize;
        if (rest <= 0 || rest + frame.framesize > static_cast<std::int64_t>(recent_.size())) {
            return false;
        }
        const auto bytes = std::span(recent_).last(static_cast<std::size_t>(rest) + last);
        return cutInsideFrame(bytes.subspan(last), last - ((bytes[2] >> 1) & 1U));
    }

    // Whether all the audio that the stream declares is read: a tag that libmpg123 doesn't know,
    // such as APE's, may follow.
    [[nodiscard]] bool readAll() const {
        return declaredFrames_.has_value() && framesRead_ >= *declaredFrames_;
    }

    // Whether frames follow where libmpg123 lost the stream. Bytes after the last frame that hold
    // none, such as zeros, end it.
    bool framesFollow() {
        const std::int64_t lost = std::max(mpg123_tell_stream(handle_.get()), off_t{0});
        const auto unparsed = static_cast<std::size_t>(std::clamp<std::int64_t>(
            delivered_ - lost, 0, static_cast<std::int64_t>(recent_.size())));
        std::vector<unsigned char> bytes(recent_.end() - static_cast<std::ptrdiff_t>(unparsed),
                                         recent_.end());
        std::array<unsigned char, kRecentBytes / 4> more{};
        for (;;) {
            const std::size_t got = input_.read(more);
            bytes.insert(bytes.end(), more.begin(),
                         more.begin() + static_cast<std::ptrdiff_t>(got));
            const bool atEnd = got == 0;
            const std::size_t settled =
                atEnd ? bytes.size() : bytes.size() - std::min(bytes.size(), 2 * kMaxFrameBytes);
            for (std::size_t offset = 0; offset < settled; ++offset) {
                if (frameAt(std::span(bytes).subspan(offset), atEnd)) {
                    return true;
                }
            }
            if (atEnd) {
                return false;
            }
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(settled));
        }
    }

    static bool allowSixteenBits(mpg123_handle* handle) {
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        mpg123_format_none(handle);
        for (const long rate : std::span(rates, count)) {
            if (mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
                MPG123_OK) {
                return false;
            }
        }
        return true;
    }

    Input& input_;
    Handle handle_;
    CallbackShield shield_;
    std::uint32_t sampleRate_ = 0;
    std::uint32_t channels_ = 0;
    std::optional<std::int64_t> declaredFrames_;
    std::int64_t framesRead_ = 0;
    std::vector<unsigned char> recent_;  // the last of the bytes given to libmpg123
    std::int64_t delivered_ = 0;         // in bytes
    FrameWalk walk_;                     // through the bytes given
    Failure failure_ = Failure::none;
};

}  // namespace

std::size_t unsizedId3Bytes(Input& input) {
    const unsigned version = input.peek(kId3HeaderBytes)[3];
    if (version != 3 && version != 4) {
        return 0;
    }
    // As many bytes from `offset`, or fewer where the input ends sooner.
    const auto ahead = [&](std::size_t offset, std::size_t size) {
        const auto bytes = input.peek(offset + size);
        return bytes.subspan(std::min(offset, bytes.size()));
    };
    std::size_t end = kId3HeaderBytes;
    for (auto frame = ahead(end, kId3FrameHeaderBytes);
         frame.size() == kId3FrameHeaderBytes && isId3FrameId(frame.first(4));
         frame = ahead(end, kId3FrameHeaderBytes)) {
        std::size_t size = bigEndian32(&frame[4]);
        if (version == 4) {
            size = 0;
            for (const unsigned char byte : frame.subspan(4, 4)) {
                size = size << 7 | (byte & 0x7fU);
            }
        }
        end += kId3FrameHeaderBytes + size;
        if (end > kMostUnsizedTagBytes) {
            return 0;
        }
    }
    // An input that ends inside the frames is cut there.
    const auto after = ahead(end, kMostId3PaddingBytes + kSearchBytes);
    if (end > kId3HeaderBytes && after.empty()) {
        return end;
    }
    const auto padding = after.first(std::min(after.size(), kMostId3PaddingBytes));
    const auto frames = after.subspan(static_cast<std::size_t>(
        std::ranges::find_if(padding, [](unsigned char byte) { return byte != 0; }) -
        padding.begin()));
    const bool atEnd = after.size() < kMostId3PaddingBytes + kSearchBytes;
    return end > kId3HeaderBytes && !frames.empty() && confirmedFrameAt(frames, atEnd) ? end : 0;
}

std::unique_ptr<Decoder> openMp3(Input& input) {
    return opened<Mp3Decoder>(input);
}

bool endsInsideFirstFrame(Input& input) {
    const std::size_t size = mpegFrameBytes(input.peek(4));
    return size > 0 && input.peek(size).size() < size;
}

}  // namespace example
