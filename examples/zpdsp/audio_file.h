// Reads an audio file in pieces, as 16-bit samples. Failures throw a std::runtime_error whose
// message is a sentence for the user.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder.h"
#include "input.h"

namespace example {

class AudioFile {
public:
    // "-" is standard input, which is read as it arrives.
    explicit AudioFile(const std::string& path);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] std::uint32_t sampleRate() const { return decoder_->sampleRate(); }
    [[nodiscard]] std::uint32_t channels() const { return decoder_->channels(); }
    [[nodiscard]] double secondsRead() const { return seconds(framesRead_); }
    [[nodiscard]] const Conversions& conversions() const { return *conversions_; }

    // At most that many frames, interleaved and valid until the next call. Empty at the end. An
    // end before the length that the file declares, or damage that the decoder finds, throws
    // "... is damaged".
    std::span<const std::int16_t> read(std::size_t frames);

private:
    [[nodiscard]] double seconds(std::int64_t frames) const {
        return static_cast<double>(frames) / sampleRate();
    }
    [[nodiscard]] std::unique_ptr<Decoder> openDecoder();
    // Throws for an error of the system's, damage, or an end before the declared length.
    void checkRead(bool atEnd) const;
    // Where the input ended at an error of the system's, throws its reason.
    void failIfUnreadable() const;
    [[noreturn]] void failChanged(std::string_view change, std::string_view only) const;
    [[noreturn]] void failDamaged() const;
    [[noreturn]] void failRunsOn() const;

    std::string name_;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> bytes_;  // null for standard input
    std::unique_ptr<Input> input_;
    std::unique_ptr<Decoder> decoder_;
    const Conversions* conversions_ = nullptr;
    std::int64_t framesRead_ = 0;
    std::vector<std::int16_t> samples_;
};

}  // namespace example
