#include "audio_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace example {
namespace {

// Writers that don't know the length in advance declare 2 or 4 GiB of data, or none. A real WAV
// of that size holds over three hours of CD audio.
constexpr std::uint64_t kPlaceholderBytes = 0x7fff'0000;

// The first frame of an MP3 stream may count the frames of all (an "Xing", "Info" or "VBRI"
// frame). The first two hold the count after four bytes of flags, the third at a fixed place.
constexpr std::uint8_t kXingCountsFrames = 0x1;
constexpr std::size_t kVbriOffset = 36;

// libsndfile's MP3 decoder writes its warnings on standard error, which is for our sentences.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStandardError() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

// Leaves the descriptor's position where it is, for libsndfile.
bool readAt(int descriptor, off_t offset, std::span<unsigned char> bytes) {
    return pread(descriptor, bytes.data(), bytes.size(), offset) == std::ssize(bytes);
}

bool holds(std::span<const unsigned char> bytes, std::size_t offset, std::string_view id) {
    return std::memcmp(bytes.data() + offset, id.data(), id.size()) == 0;
}

std::uint32_t littleEndian32(std::span<const unsigned char, 4> bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The size of the "data" chunk, as the header gives it: libsndfile counts only what the file holds.
std::optional<std::uint64_t> riffDataBytes(int descriptor) {
    std::array<unsigned char, 12> header{};
    if (!readAt(descriptor, 0, header) || !holds(header, 0, "RIFF") || !holds(header, 8, "WAVE")) {
        return std::nullopt;
    }
    for (off_t offset = header.size();;) {
        std::array<unsigned char, 8> chunk{};
        if (!readAt(descriptor, offset, chunk)) {
            return std::nullopt;
        }
        const std::uint32_t size = littleEndian32(std::span(chunk).last<4>());
        if (holds(chunk, 0, "data")) {
            return size;
        }
        offset += static_cast<off_t>(chunk.size() + size + size % 2);
    }
}

int bytesPerSample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW: return 1;
        case SF_FORMAT_PCM_16: return 2;
        case SF_FORMAT_PCM_24: return 3;
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT: return 4;
        case SF_FORMAT_DOUBLE: return 8;
        default: return 0;
    }
}

std::optional<std::int64_t> waveFrames(int descriptor, const SF_INFO& info) {
    const std::int64_t frameBytes = std::int64_t{bytesPerSample(info.format)} * info.channels;
    if (frameBytes == 0) {
        return std::nullopt;
    }
    // Over a pipe libsndfile can't compare the header with the size of the file.
    const auto bytes = info.seekable != 0 ? riffDataBytes(descriptor)
                                          : std::optional<std::uint64_t>(info.frames * frameBytes);
    if (!bytes || *bytes == 0 || *bytes >= kPlaceholderBytes) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*bytes) / frameBytes;
}

// Without such a frame the decoder estimates the length from the size of the file.
bool mp3CountsItsFrames(int descriptor) {
    off_t offset = 0;
    std::array<unsigned char, 10> tag{};
    if (readAt(descriptor, 0, tag) && holds(tag, 0, "ID3")) {
        // Seven bits in each byte of the size; a footer repeats the ten bytes of the header.
        const off_t size = tag[6] << 21 | tag[7] << 14 | tag[8] << 7 | tag[9];
        offset = static_cast<off_t>(tag.size()) * ((tag[5] & 0x10) != 0 ? 2 : 1) + size;
    }
    std::array<unsigned char, 48> frame{};
    if (!readAt(descriptor, offset, frame) || frame[0] != 0xff || (frame[1] & 0xe0) != 0xe0) {
        return false;
    }
    // The count follows the side information, whose size depends on the version and the channels.
    const bool mpeg1 = (frame[1] >> 3 & 0x3) == 0x3;
    const bool mono = frame[3] >> 6 == 0x3;
    const std::size_t xing = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (holds(frame, xing, "Xing") || holds(frame, xing, "Info")) {
        return (frame[xing + 7] & kXingCountsFrames) != 0;
    }
    return holds(frame, kVbriOffset, "VBRI");
}

// The frames the input must hold to be whole; none where it declares no length.
std::optional<std::int64_t> declaredFrames(int descriptor, const SF_INFO& info) {
    const bool known = info.frames > 0 && info.frames != SF_COUNT_MAX;
    switch (info.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX: return waveFrames(descriptor, info);
        case SF_FORMAT_FLAC: return known ? std::optional(info.frames) : std::nullopt;
        case SF_FORMAT_OGG:
            // The last page gives the length: a file whose last page is lost has been cut.
            if (info.seekable != 0 && info.frames == SF_COUNT_MAX) {
                return SF_COUNT_MAX;
            }
            return known ? std::optional(info.frames) : std::nullopt;
        case SF_FORMAT_MPEG:
            return known && info.seekable != 0 && mp3CountsItsFrames(descriptor)
                       ? std::optional(info.frames)
                       : std::nullopt;
        default: return std::nullopt;
    }
}

bool isPipe(int descriptor) {
    return lseek(descriptor, 0, SEEK_CUR) < 0 && errno == ESPIPE;
}

// The first bytes in a pipe, which stay there for libsndfile: tee(2) copies them into another.
std::string peek(int descriptor) {
    std::array<int, 2> copy{};
    if (pipe2(copy.data(), O_CLOEXEC) != 0) {
        return {};
    }
    std::string head(4, '\0');
    const ssize_t size = tee(descriptor, copy[1], head.size(), 0);
    head.resize(size > 0 ? std::max<ssize_t>(::read(copy[0], head.data(), size), 0) : 0);
    close(copy[0]);
    close(copy[1]);
    return head;
}

// libsndfile reads FLAC by seeking, and reads outside its buffer when it takes MP3 from a pipe.
void refuseWhatNoPipeCarries(std::string_view head) {
    const auto byte = [&](std::size_t index) {
        return index < head.size() ? static_cast<unsigned char>(head[index]) : 0;
    };
    const bool mp3 = head.starts_with("ID3") || (byte(0) == 0xff && (byte(1) & 0xe0) == 0xe0);
    if (head.starts_with("fLaC") || mp3) {
        throw std::runtime_error(std::string("Cannot read ") + (mp3 ? "MP3" : "FLAC") +
                                 " through a pipe; give the file by its name instead.");
    }
}

// Lossy decoders overshoot full scale, which must clip and not wrap.
std::int16_t toSample(float value) {
    const float scaled = std::isnan(value) ? 0 : std::clamp(value * 32768, -32768.0F, 32767.0F);
    return static_cast<std::int16_t>(std::lrint(scaled));
}

}  // namespace

AudioFile::AudioFile(const std::string& path)
    : name_(path == "-" ? "standard input" : path),
      bytes_(path == "-" ? nullptr : std::fopen(path.c_str(), "rb"), std::fclose),
      file_(nullptr, sf_close) {
    if (path != "-" && bytes_ == nullptr) {
        throw std::runtime_error("Cannot open " + name_ + ": " + std::strerror(errno) + ".");
    }
    const int descriptor = bytes_ != nullptr ? fileno(bytes_.get()) : STDIN_FILENO;
    const bool fromPipe = isPipe(descriptor);  // asked first: a failed open closes the descriptor
    if (fromPipe) {
        refuseWhatNoPipeCarries(peek(descriptor));
    }
    {
        const QuietStandardError quiet;
        file_.reset(sf_open_fd(descriptor, SFM_READ, &info_, SF_FALSE));
    }
    if (file_ == nullptr) {
        throw std::runtime_error("Cannot read " + name_ + " as " +
                                 (fromPipe ? "WAV or Ogg" : "WAV, FLAC, Ogg or MP3") + " audio.");
    }
    declaredFrames_ = declaredFrames(descriptor, info_);
}

std::span<const std::int16_t> AudioFile::read(std::size_t frames) {
    floats_.resize(frames * channels());
    sf_count_t got = 0;
    {
        const QuietStandardError quiet;
        got = sf_readf_float(file_.get(), floats_.data(), static_cast<sf_count_t>(frames));
    }
    framesRead_ += got;
    if (sf_error(file_.get()) != SF_ERR_NO_ERROR ||
        (got == 0 && framesRead_ < declaredFrames_.value_or(0))) {
        failDamaged();
    }
    samples_.resize(got * channels());
    std::transform(floats_.begin(), floats_.begin() + std::ssize(samples_), samples_.begin(),
                   toSample);
    return samples_;
}

void AudioFile::failDamaged() const {
    std::ostringstream sentence;
    sentence << std::fixed << std::setprecision(1) << name_ << " is damaged: read " << secondsRead()
             << " s";
    if (declaredFrames_.has_value() && *declaredFrames_ != SF_COUNT_MAX) {
        sentence << " of " << seconds(*declaredFrames_) << " s";
    }
    sentence << '.';
    throw std::runtime_error(sentence.str());
}

}  // namespace example
