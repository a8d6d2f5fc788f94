#include "audio_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace example {
namespace {

bool isPipe(int descriptor) {
    return lseek(descriptor, 0, SEEK_CUR) < 0 && errno == ESPIPE;
}

// The first bytes in a pipe, which stay there for the decoder: tee(2) copies them into another.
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

// The first bytes from the present position of a file, which stays where it is.
std::string peekAt(int descriptor) {
    std::string head(4, '\0');
    const ssize_t size =
        pread(descriptor, head.data(), head.size(), lseek(descriptor, 0, SEEK_CUR));
    head.resize(std::max<ssize_t>(size, 0));
    return head;
}

// An ID3 tag, or the sync bits of a frame.
bool looksLikeMp3(std::string_view head) {
    const auto byte = [&](std::size_t index) {
        return index < head.size() ? static_cast<unsigned char>(head[index]) : 0;
    };
    return head.starts_with("ID3") || (byte(0) == 0xff && (byte(1) & 0xe0) == 0xe0);
}

}  // namespace

AudioFile::AudioFile(const std::string& path)
    : name_(path == "-" ? "standard input" : path),
      bytes_(path == "-" ? nullptr : std::fopen(path.c_str(), "rb"), std::fclose) {
    if (path != "-" && bytes_ == nullptr) {
        throw std::runtime_error("Cannot open " + name_ + ": " + std::strerror(errno) + ".");
    }
    const int descriptor = bytes_ != nullptr ? fileno(bytes_.get()) : STDIN_FILENO;
    const bool fromPipe = isPipe(descriptor);  // asked first: a failed open closes the descriptor
    const std::string head = fromPipe ? peek(descriptor) : peekAt(descriptor);
    if (fromPipe && head.starts_with("fLaC")) {
        throw std::runtime_error(
            "Cannot read FLAC through a pipe; give the file by its name instead.");
    }
    decoder_ = looksLikeMp3(head) ? openMp3(descriptor) : openWithSndfile(descriptor);
    if (decoder_ == nullptr) {
        throw std::runtime_error("Cannot read " + name_ + " as " +
                                 (fromPipe ? "WAV, Ogg or MP3" : "WAV, FLAC, Ogg or MP3") +
                                 " audio.");
    }
}

std::span<const std::int16_t> AudioFile::read(std::size_t frames) {
    samples_.resize(frames * channels());
    const std::size_t got = decoder_->read(samples_);
    framesRead_ += static_cast<std::int64_t>(got);
    // What follows all the declared audio, such as a tag that the decoder doesn't know, is no loss.
    const auto declared = decoder_->declaredFrames();
    const bool whole = declared.has_value() && framesRead_ >= *declared;
    if (decoder_->failed() ? !whole : got == 0 && framesRead_ < declared.value_or(0)) {
        failDamaged();
    }
    return std::span(samples_).first(got * channels());
}

void AudioFile::failDamaged() const {
    std::ostringstream sentence;
    sentence << std::fixed << std::setprecision(1) << name_ << " is damaged: read " << secondsRead()
             << " s";
    if (const auto declared = decoder_->declaredFrames(); declared && *declared != kLengthLost) {
        sentence << " of " << seconds(*declared) << " s";
    }
    sentence << '.';
    throw std::runtime_error(sentence.str());
}

}  // namespace example
