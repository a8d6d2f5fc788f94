#include <sndfile.h>

#include <algorithm>
#include <array>
#include <vector>

#include "decoder.h"

namespace example {
namespace {

// Format tags that libsndfile decodes for zpdsp; it is given no other input.
constexpr std::uint16_t kMsAdpcmTag = 0x02;
constexpr std::uint16_t kAlawTag = 0x06;
constexpr std::uint16_t kMulawTag = 0x07;
constexpr std::uint16_t kImaAdpcmTag = 0x11;
constexpr std::uint16_t kGsmTag = 0x31;

// An ADPCM or GSM "fmt " chunk gives the frames of a block after its 16 common bytes and 2 that
// count the rest.
constexpr std::size_t kBlockFramesOffset = 18;

// Beyond any RIFF file's 4 GiB: libsndfile bounds the data by the length of the file, which a
// pipe doesn't have.
constexpr sf_count_t kUnknownLength = sf_count_t{1} << 33;

// libsndfile refuses a "data" chunk of 2 GiB or more. Where the file leaves the size unsaid, it is
// given this one, and the end of the input ends the data.
constexpr std::uint32_t kUnsaidDataBytes = 0x7fff'0000;

void append(std::vector<unsigned char>& bytes, std::string_view id, std::uint32_t value) {
    bytes.insert(bytes.end(), id.begin(), id.end());
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// The frames in each block of the encoding, or 0 for one that is not libsndfile's to decode.
std::uint32_t blockFrames(std::span<const unsigned char> format) {
    switch (littleEndian(format.first(2))) {
        case kAlawTag:
        case kMulawTag: return 1;
        case kMsAdpcmTag:
        case kImaAdpcmTag:
        case kGsmTag:
            return format.size() >= kBlockFramesOffset + 2
                       ? littleEndian(format.subspan(kBlockFramesOffset, 2))
                       : 0;
        default: return 0;
    }
}

// libsndfile reads a WAV's header with seeks forward and back: it is given the header that the
// input had, and may go back over what it read while it opened the file. After that it reads on.
class SndfileInput {
public:
    SndfileInput(Input& input, std::vector<unsigned char> header)
        : input_(input), held_(std::move(header)), headerBytes_(held_.size()) {}

    static SF_VIRTUAL_IO callbacks() { return {length, seek, read, nullptr, tell}; }

    void opened() { opened_ = true; }
    // Whether the input ended before libsndfile stopped asking for bytes, and the bytes of data
    // that it then had.
    [[nodiscard]] bool ended() const { return ended_; }
    [[nodiscard]] std::int64_t dataBytes() const {
        return static_cast<std::int64_t>(held_.size() - headerBytes_) + dataRead_;
    }

private:
    static SndfileInput& self(void* input) { return *static_cast<SndfileInput*>(input); }
    static sf_count_t length(void* /*input*/) { return kUnknownLength; }
    static sf_count_t tell(void* input) { return self(input).position_; }

    static sf_count_t seek(sf_count_t offset, int whence, void* input) {
        auto& in = self(input);
        const sf_count_t target = whence == SEEK_SET   ? offset
                                  : whence == SEEK_CUR ? in.position_ + offset
                                                       : -1;
        const auto held = static_cast<sf_count_t>(in.held_.size());
        if (target < 0 || target > held || (in.opened_ && target != in.position_)) {
            return -1;
        }
        in.position_ = target;
        return target;
    }

    static sf_count_t read(void* bytes, sf_count_t size, void* input) {
        auto& in = self(input);
        const std::span wanted(static_cast<unsigned char*>(bytes), static_cast<std::size_t>(size));
        std::size_t got = 0;
        if (const auto held = static_cast<sf_count_t>(in.held_.size()); in.position_ < held) {
            got = std::min(wanted.size(), static_cast<std::size_t>(held - in.position_));
            std::copy_n(in.held_.begin() + in.position_, got, wanted.begin());
        }
        while (got < wanted.size()) {
            const std::size_t more = in.input_.read(wanted.subspan(got));
            if (more == 0) {
                in.ended_ = true;
                break;
            }
            if (in.opened_) {
                in.dataRead_ += static_cast<std::int64_t>(more);
            } else {
                in.held_.insert(in.held_.end(), wanted.begin() + static_cast<std::ptrdiff_t>(got),
                                wanted.begin() + static_cast<std::ptrdiff_t>(got + more));
            }
            got += more;
        }
        in.position_ += static_cast<sf_count_t>(got);
        return static_cast<sf_count_t>(got);
    }

    Input& input_;
    std::vector<unsigned char> held_;  // the header, and the data read while opening
    std::size_t headerBytes_;
    sf_count_t position_ = 0;
    std::int64_t dataRead_ = 0;  // after `held_`
    bool opened_ = false;
    bool ended_ = false;
};

using File = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

class CompressedWaveDecoder final : public Decoder {
public:
    CompressedWaveDecoder(Input& input, std::vector<unsigned char> header, std::uint32_t blockBytes,
                          std::uint32_t blockFrames, std::optional<std::int64_t> declaredFrames)
        : input_(input, std::move(header)),
          blockBytes_(blockBytes),
          blockFrames_(blockFrames),
          declaredFrames_(declaredFrames) {}

    // False if libsndfile can't decode the encoding.
    bool open() {
        auto callbacks = SndfileInput::callbacks();
        file_.reset(sf_open_virtual(&callbacks, SFM_READ, &info_, &input_));
        input_.opened();
        return file_ != nullptr && info_.channels > 0 && info_.samplerate > 0;
    }

    [[nodiscard]] std::uint32_t sampleRate() const override { return info_.samplerate; }
    [[nodiscard]] std::uint32_t channels() const override { return info_.channels; }
    [[nodiscard]] std::optional<std::int64_t> declaredFrames() const override {
        return declaredFrames_;
    }

    // libsndfile fills the blocks that the input ends before with silence: only whole blocks that
    // came count.
    std::size_t read(std::span<std::int16_t> samples) override {
        floats_.resize(samples.size());
        const auto frames = static_cast<sf_count_t>(samples.size() / channels());
        auto got = static_cast<std::int64_t>(sf_readf_float(file_.get(), floats_.data(), frames));
        if (sf_error(file_.get()) != SF_ERR_NO_ERROR) {
            failure_ = Failure::damage;
            return 0;
        }
        if (input_.ended()) {
            const std::int64_t arrived = input_.dataBytes() / blockBytes_ * blockFrames_;
            got = std::clamp<std::int64_t>(arrived - framesRead_, 0, got);
        }
        framesRead_ += got;
        const auto size = static_cast<std::ptrdiff_t>(got * channels());
        std::transform(floats_.begin(), floats_.begin() + size, samples.begin(), toSample);
        return static_cast<std::size_t>(got);
    }

    [[nodiscard]] Failure failure() const override { return failure_; }

private:
    SndfileInput input_;
    std::uint32_t blockBytes_;
    std::uint32_t blockFrames_;
    std::optional<std::int64_t> declaredFrames_;
    File file_{nullptr, sf_close};
    SF_INFO info_{};
    std::int64_t framesRead_ = 0;
    std::vector<float> floats_;
    Failure failure_ = Failure::none;
};

}  // namespace

std::unique_ptr<Decoder> openCompressedWave(Input& input, std::span<const unsigned char> format,
                                            std::optional<std::uint32_t> factFrames,
                                            std::optional<std::uint32_t> dataBytes) {
    const std::uint32_t frames = blockFrames(format);
    const std::uint32_t blockBytes = littleEndian(format.subspan(12, 2));
    if (frames == 0 || blockBytes == 0) {
        return nullptr;
    }
    // The chunks that libsndfile needs, as the file gave them.
    const auto formatBytes = static_cast<std::uint32_t>(format.size());
    const std::uint32_t data = dataBytes.value_or(kUnsaidDataBytes);
    std::vector<unsigned char> header;
    append(header, "RIFF", 4 + 8 + formatBytes + formatBytes % 2 + 12 + 8 + data);
    header.insert(header.end(), {'W', 'A', 'V', 'E'});
    append(header, "fmt ", formatBytes);
    header.insert(header.end(), format.begin(), format.end());
    if (formatBytes % 2 != 0) {
        header.push_back(0);
    }
    append(header, "fact", 4);
    append(header, "", factFrames.value_or(0));
    append(header, "data", data);

    std::optional<std::int64_t> declared;
    if (factFrames.value_or(0) > 0) {
        declared = *factFrames;
    } else if (dataBytes) {
        declared = std::int64_t{*dataBytes / blockBytes} * frames;
    }
    return opened<CompressedWaveDecoder>(input, std::move(header), blockBytes, frames, declared);
}

}  // namespace example
