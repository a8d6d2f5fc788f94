#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "decoder.h"

namespace example {
namespace {

// Writers that don't know the length in advance declare 2 or 4 GiB of data, or none. A real WAV
// of that size holds over three hours of CD audio.
constexpr std::uint64_t kPlaceholderBytes = 0x7fff'0000;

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

std::optional<std::int64_t> declaredFrames(int descriptor, const SF_INFO& info) {
    const bool known = info.frames > 0 && info.frames != SF_COUNT_MAX;
    switch (info.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX: return waveFrames(descriptor, info);
        case SF_FORMAT_FLAC: return known ? std::optional(info.frames) : std::nullopt;
        case SF_FORMAT_OGG:
            // The last page gives the length: a file whose last page is lost has been cut.
            if (info.seekable != 0 && info.frames == SF_COUNT_MAX) {
                return kLengthLost;
            }
            return known ? std::optional(info.frames) : std::nullopt;
        default: return std::nullopt;
    }
}

// Lossy decoders overshoot full scale, which must clip and not wrap.
std::int16_t toSample(float value) {
    const float scaled = std::isnan(value) ? 0 : std::clamp(value * 32768, -32768.0F, 32767.0F);
    return static_cast<std::int16_t>(std::lrint(scaled));
}

using File = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

class SndfileDecoder final : public Decoder {
public:
    SndfileDecoder(File file, const SF_INFO& info, std::optional<std::int64_t> declaredFrames)
        : file_(std::move(file)), info_(info), declaredFrames_(declaredFrames) {}

    [[nodiscard]] std::uint32_t sampleRate() const override { return info_.samplerate; }
    [[nodiscard]] std::uint32_t channels() const override { return info_.channels; }
    [[nodiscard]] std::optional<std::int64_t> declaredFrames() const override {
        return declaredFrames_;
    }

    std::size_t read(std::span<std::int16_t> samples) override {
        floats_.resize(samples.size());
        const auto frames = static_cast<sf_count_t>(samples.size() / channels());
        const auto got =
            static_cast<std::size_t>(sf_readf_float(file_.get(), floats_.data(), frames));
        std::transform(floats_.begin(), floats_.begin() + got * channels(), samples.begin(),
                       toSample);
        return got;
    }

    [[nodiscard]] bool failed() const override { return sf_error(file_.get()) != SF_ERR_NO_ERROR; }

private:
    File file_;
    SF_INFO info_;
    std::optional<std::int64_t> declaredFrames_;
    std::vector<float> floats_;
};

}  // namespace

std::unique_ptr<Decoder> openWithSndfile(int descriptor) {
    SF_INFO info{};
    File file(sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE), sf_close);
    if (file == nullptr) {
        return nullptr;
    }
    const auto declared = declaredFrames(descriptor, info);
    return std::make_unique<SndfileDecoder>(std::move(file), info, declared);
}

}  // namespace example
