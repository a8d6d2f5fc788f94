#include "audio_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace example {
namespace {

// Several decoders need to seek, which a pipe can't.
std::FILE* spoolStandardInput() {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> copy(std::tmpfile(), std::fclose);
    if (copy == nullptr) {
        return nullptr;
    }
    std::array<char, 65536> piece{};
    while (const std::size_t size = std::fread(piece.data(), 1, piece.size(), stdin)) {
        if (std::fwrite(piece.data(), 1, size, copy.get()) != size) {
            return nullptr;
        }
    }
    return std::fseek(copy.get(), 0, SEEK_SET) == 0 ? copy.release() : nullptr;
}

// Lossy decoders overshoot full scale, which must clip and not wrap.
std::int16_t toSample(float value) {
    const float scaled = std::isnan(value) ? 0 : std::clamp(value * 32768, -32768.0F, 32767.0F);
    return static_cast<std::int16_t>(std::lrint(scaled));
}

}  // namespace

AudioFile::AudioFile(const std::string& path)
    : name_(path == "-" ? "standard input" : path),
      bytes_(path == "-" ? spoolStandardInput() : std::fopen(path.c_str(), "rb"), std::fclose),
      file_(nullptr, sf_close) {
    if (bytes_ == nullptr) {
        throw std::runtime_error("Cannot open " + name_ + ": " + std::strerror(errno) + ".");
    }
    file_.reset(sf_open_fd(fileno(bytes_.get()), SFM_READ, &info_, SF_FALSE));
    if (file_ == nullptr) {
        throw std::runtime_error("Cannot read " + name_ + " as WAV, FLAC, Ogg or MP3 audio.");
    }
}

std::span<const std::int16_t> AudioFile::read(std::size_t frames) {
    floats_.resize(frames * channels());
    const sf_count_t got =
        sf_readf_float(file_.get(), floats_.data(), static_cast<sf_count_t>(frames));
    if (sf_error(file_.get()) != SF_ERR_NO_ERROR) {
        throw std::runtime_error("Cannot read " + name_ + " to its end: the audio is damaged.");
    }
    framesRead_ += got;
    samples_.resize(got * channels());
    std::transform(floats_.begin(), floats_.begin() + std::ssize(samples_), samples_.begin(),
                   toSample);
    return samples_;
}

}  // namespace example
