#include <mpg123.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "decoder.h"

namespace example {
namespace {

// A VBRI frame, which libmpg123 decodes as silence, counts the frames of all at a fixed place.
constexpr std::size_t kVbriBodyOffset = 32;
constexpr std::size_t kVbriFramesOffset = kVbriBodyOffset + 14;

using Handle = std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)>;

// libmpg123 gets no way to seek, so it learns no file size, from which it would guess a length.
mpg123_ssize_t readInput(void* descriptor, void* bytes, std::size_t size) {
    ssize_t got = 0;
    do {
        got = ::read(*static_cast<const int*>(descriptor), bytes, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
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

class Mp3Decoder final : public Decoder {
public:
    explicit Mp3Decoder(int descriptor)
        : descriptor_(descriptor), handle_(mpg123_new(nullptr, nullptr), mpg123_delete) {
        if (handle_ == nullptr) {
            throw std::bad_alloc();
        }
    }

    // False if the input begins with no MPEG audio frame.
    bool open() {
        mpg123_handle* handle = handle_.get();
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0) != MPG123_OK ||
            !allowSixteenBits(handle) ||
            mpg123_replace_reader_handle(handle, readInput, nullptr, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle, &descriptor_) != MPG123_OK ||
            mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK) {
            return false;
        }
        // Later frames of another kind are converted to the first one's rate and channels.
        mpg123_format_none(handle);
        mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16);
        sampleRate_ = static_cast<std::uint32_t>(rate);
        channels_ = static_cast<std::uint32_t>(channels);
        // By its Info or Xing frame, less the encoder's delay and padding that a LAME tag states,
        // which the decoder leaves out. Without a file size there is no other length.
        const off_t length = mpg123_length(handle);
        declaredFrames_ = length >= 0 ? std::optional<std::int64_t>(length) : vbriLength(handle);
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
            const bool more = result == MPG123_OK || result == MPG123_NEW_FORMAT;
            failed_ = !more && result != MPG123_DONE;
            if (bytes > 0 || !more) {
                return bytes / frameBytes;
            }
        }
    }

    [[nodiscard]] bool failed() const override { return failed_; }

private:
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

    int descriptor_;
    Handle handle_;
    std::uint32_t sampleRate_ = 0;
    std::uint32_t channels_ = 0;
    std::optional<std::int64_t> declaredFrames_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<Decoder> openMp3(int descriptor) {
    auto decoder = std::make_unique<Mp3Decoder>(descriptor);
    if (!decoder->open()) {
        return nullptr;
    }
    return decoder;
}

}  // namespace example
