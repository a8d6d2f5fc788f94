#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string>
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

// libsndfile refuses a "data" chunk of 2 GiB or more, or of more frames than an int counts.
// Longer data, and data whose size is unsaid, it is given in segments of whole blocks, each as a
// file of its own. Blocks of ADPCM are decoded each alone; GSM's predictor, which spans blocks,
// starts afresh at each segment, once in 2^31 frames (three days at 8 kHz).
constexpr std::int64_t kMostSegmentBytes = 0x7fff'0000;
constexpr std::int64_t kMostSegmentFrames = 0x7fff'ffff;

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

// An encoding that zpdsp doesn't read, by its format tag.
std::string encodingOf(std::uint32_t tag) {
    constexpr std::uint32_t kMpegTag = 0x50;
    constexpr std::uint32_t kMp3Tag = 0x55;
    if (tag == kMpegTag || tag == kMp3Tag) {
        return "MPEG audio";
    }
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "format tag 0x%04x", static_cast<unsigned>(tag));
    return text.data();
}

// The chunks that libsndfile needs, as the file gave them, for a segment of that many bytes.
std::vector<unsigned char> header(std::span<const unsigned char> format,
                                  std::optional<std::uint32_t> factFrames,
                                  std::uint32_t dataBytes) {
    const auto formatBytes = static_cast<std::uint32_t>(format.size());
    std::vector<unsigned char> bytes;
    append(bytes, "RIFF", 4 + 8 + formatBytes + formatBytes % 2 + 12 + 8 + dataBytes);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E'});
    append(bytes, "fmt ", formatBytes);
    bytes.insert(bytes.end(), format.begin(), format.end());
    if (formatBytes % 2 != 0) {
        bytes.push_back(0);
    }
    append(bytes, "fact", 4);
    append(bytes, "", factFrames.value_or(0));
    append(bytes, "data", dataBytes);
    return bytes;
}

// libsndfile reads a WAV's header with seeks forward and back: it is given the header that the
// input had, and may go back over what it read while it opened the file. After that it reads on.
class SndfileInput {
public:
    explicit SndfileInput(Input& input) : input_(input) {}

    static SF_VIRTUAL_IO callbacks() { return {length, seek, read, nullptr, tell}; }

    // Before libsndfile opens the next segment, of that many bytes of data.
    void restart(std::vector<unsigned char> header, std::int64_t segmentBytes) {
        held_ = std::move(header);
        headerBytes_ = held_.size();
        end_ = static_cast<sf_count_t>(headerBytes_) + segmentBytes;
        position_ = 0;
        dataRead_ = 0;
        opened_ = false;
        recent_.clear();
    }
    void opened() { opened_ = true; }
    // Whether the input ended before libsndfile stopped asking for bytes, and the bytes of the
    // segment's data that it then had.
    [[nodiscard]] bool ended() const { return ended_; }
    [[nodiscard]] std::int64_t dataBytes() const {
        return static_cast<std::int64_t>(held_.size() - headerBytes_) + dataRead_;
    }
    // Where the data, of which the input holds no more than `ahead` yet to be read, ends with a
    // chain of chunks from the start of a block, as a writer appends to data whose size is unsaid:
    // the bytes of the segment's data before it.
    [[nodiscard]] std::optional<std::int64_t> chunksAt(std::uint32_t blockBytes,
                                                       std::span<const unsigned char> ahead) const {
        std::vector<unsigned char> last(recent_);
        last.insert(last.end(), ahead.begin(), ahead.end());
        const std::int64_t first = dataBytes() - static_cast<std::int64_t>(recent_.size());
        for (auto start = static_cast<std::size_t>((blockBytes - first % blockBytes) % blockBytes);
             start + 8 <= last.size(); start += blockBytes) {
            if (chainEndsAfter(std::span(last).subspan(start),
                               (first + static_cast<std::int64_t>(start)) % 2 == 1, false)) {
                return first + static_cast<std::int64_t>(start);
            }
        }
        return std::nullopt;
    }
    // After each call of libsndfile's that may have read.
    void rethrow() { shield_.rethrow(); }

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

    // What fails reads as the end of the input to libsndfile.
    static sf_count_t read(void* bytes, sf_count_t size, void* input) {
        auto& in = self(input);
        return in.shield_.shield(sf_count_t{0}, [&] {
            return in.readBytes(
                std::span(static_cast<unsigned char*>(bytes), static_cast<std::size_t>(size)));
        });
    }

    // No further than the segment, whose end libsndfile may read past.
    sf_count_t readBytes(std::span<unsigned char> bytes) {
        const auto wanted = bytes.first(static_cast<std::size_t>(
            std::clamp<sf_count_t>(end_ - position_, 0, static_cast<sf_count_t>(bytes.size()))));
        std::size_t got = 0;
        if (const auto held = static_cast<sf_count_t>(held_.size()); position_ < held) {
            got = std::min(wanted.size(), static_cast<std::size_t>(held - position_));
            std::copy_n(held_.begin() + position_, got, wanted.begin());
        }
        while (got < wanted.size()) {
            const std::size_t more = input_.read(wanted.subspan(got));
            if (more == 0) {
                ended_ = true;
                break;
            }
            keepRecent(wanted.subspan(got, more));
            if (opened_) {
                dataRead_ += static_cast<std::int64_t>(more);
            } else {
                held_.insert(held_.end(), wanted.begin() + static_cast<std::ptrdiff_t>(got),
                             wanted.begin() + static_cast<std::ptrdiff_t>(got + more));
            }
            got += more;
        }
        position_ += static_cast<sf_count_t>(got);
        return static_cast<sf_count_t>(got);
    }

    // The last of the data's bytes, up to kMostBytesOfLastChunks.
    void keepRecent(std::span<const unsigned char> bytes) {
        if (bytes.size() >= kMostBytesOfLastChunks) {
            recent_.assign(bytes.end() - kMostBytesOfLastChunks, bytes.end());
            return;
        }
        recent_.insert(recent_.end(), bytes.begin(), bytes.end());
        if (recent_.size() > kMostBytesOfLastChunks) {
            recent_.erase(recent_.begin(),
                          recent_.begin() +
                              static_cast<std::ptrdiff_t>(recent_.size() - kMostBytesOfLastChunks));
        }
    }

    Input& input_;
    CallbackShield shield_;
    std::vector<unsigned char> held_;  // the header, and the data read while opening
    std::size_t headerBytes_ = 0;
    sf_count_t end_ = 0;  // of the segment's data
    sf_count_t position_ = 0;
    std::int64_t dataRead_ = 0;  // after `held_`
    bool opened_ = false;
    bool ended_ = false;
    std::vector<unsigned char> recent_;  // of the segment's data
};

using File = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

// How an encoding lays out its data, from its "fmt " chunk.
struct Layout {
    std::uint32_t blockBytes;
    std::uint32_t blockFrames;
};

class CompressedWaveDecoder final : public Decoder {
public:
    CompressedWaveDecoder(Input& input, std::span<const unsigned char> format, Layout layout,
                          std::optional<std::uint32_t> factFrames,
                          std::optional<std::uint32_t> dataBytes)
        : input_(input),
          source_(input),
          format_(format.begin(), format.end()),
          layout_(layout),
          factFrames_(factFrames),
          dataLeft_(dataBytes) {
        // A fact count may leave out the padding of the last block, and no more: one that leaves
        // out more than a block, as libsndfile's of stereo IMA ADPCM counts half the frames, is not
        // the length, and the data is read, as the other readers read it.
        if (dataBytes && factFrames &&
            std::int64_t{*dataBytes / layout.blockBytes} * layout.blockFrames - *factFrames >
                layout.blockFrames) {
            factFrames_.reset();
            factFrames.reset();
        }
        if (factFrames.value_or(0) > 0) {
            lastFrame_ = *factFrames;
            declaredFrames_ = lastFrame_;
        } else if (dataBytes) {
            declaredFrames_ = std::int64_t{*dataBytes / layout.blockBytes} * layout.blockFrames;
        }
    }

    // False if libsndfile can't decode the encoding.
    bool open() { return openSegment(); }

    [[nodiscard]] std::uint32_t sampleRate() const override { return info_.samplerate; }
    [[nodiscard]] std::uint32_t channels() const override { return info_.channels; }
    [[nodiscard]] std::optional<std::int64_t> declaredFrames() const override {
        return declaredFrames_;
    }

    std::size_t read(std::span<std::int16_t> samples) override {
        while (!finished_) {
            if (const std::size_t got = readSegment(samples);
                got > 0 || failure_ != Failure::none) {
                return got;
            }
            finished_ = !nextSegment();
        }
        return 0;
    }

    [[nodiscard]] Failure failure() const override { return failure_; }

private:
    bool openSegment();
    // False where the data ends with the segment.
    bool nextSegment();
    // Where the data's size is unsaid, whether it holds more than a block beyond the block of the
    // fact chunk's last frame: then the count is not the length, as where the size is stated.
    bool beyondLastBlock();
    // Where the data's size is unsaid, the frames of the segment before the chunks that end the
    // input, which are looked for once the input holds few bytes past the next `frames`.
    std::int64_t beforeChunks(std::int64_t frames);
    // After the frames that the fact chunk counts: the rest of the stated data must still come.
    void skipRest();
    std::size_t readSegment(std::span<std::int16_t> samples);

    Input& input_;
    SndfileInput source_;
    std::vector<unsigned char> format_;
    Layout layout_;
    std::optional<std::uint32_t> factFrames_;
    std::optional<std::int64_t> dataLeft_;  // in bytes from the segment's start; none if unsaid
    std::optional<std::int64_t> declaredFrames_;
    // The fact chunk's count, where the padding of the last block would follow.
    std::optional<std::int64_t> lastFrame_;
    std::int64_t segmentBytes_ = 0;
    std::int64_t segmentStart_ = 0;            // the data's bytes before the segment
    std::optional<std::int64_t> chunksFrame_;  // in the segment, once the input's end is near
    File file_{nullptr, sf_close};
    SF_INFO info_{};  // of the segment
    std::int64_t framesRead_ = 0;
    std::int64_t segmentFramesRead_ = 0;
    std::vector<float> floats_;
    Failure failure_ = Failure::none;
    bool finished_ = false;
};

bool CompressedWaveDecoder::openSegment() {
    // An even count of blocks leaves no pad byte, which libsndfile would count as part of a block.
    const std::int64_t blocks =
        std::min(kMostSegmentBytes / layout_.blockBytes, kMostSegmentFrames / layout_.blockFrames);
    const std::int64_t most = (blocks - blocks % 2) * layout_.blockBytes;
    segmentBytes_ = std::min(dataLeft_.value_or(most), most);
    file_.reset();
    source_.restart(header(format_, factFrames_, static_cast<std::uint32_t>(segmentBytes_)),
                    segmentBytes_);
    auto callbacks = SndfileInput::callbacks();
    SF_INFO info{};
    file_.reset(sf_open_virtual(&callbacks, SFM_READ, &info, &source_));
    source_.rethrow();
    source_.opened();
    segmentFramesRead_ = 0;
    chunksFrame_.reset();
    if (file_ == nullptr || info.channels <= 0 || info.samplerate <= 0) {
        return false;
    }
    info_ = info;
    return true;
}

bool CompressedWaveDecoder::nextSegment() {
    if (framesRead_ == lastFrame_ && !dataLeft_ && beyondLastBlock()) {
        lastFrame_.reset();
        declaredFrames_.reset();
        return true;
    }
    if (framesRead_ == lastFrame_) {
        skipRest();
        return false;
    }
    const bool segmentRead = source_.dataBytes() == segmentBytes_;
    if (!segmentRead || dataLeft_ == segmentBytes_ || input_.peek(1).empty()) {
        return false;
    }
    if (dataLeft_) {
        *dataLeft_ -= segmentBytes_;
    }
    segmentStart_ += segmentBytes_;
    if (!openSegment()) {
        failure_ = Failure::damage;
        return false;
    }
    return true;
}

bool CompressedWaveDecoder::beyondLastBlock() {
    const std::int64_t blocks = (*lastFrame_ + layout_.blockFrames - 1) / layout_.blockFrames;
    const std::int64_t wanted =
        (blocks + 1) * layout_.blockBytes + 1 - segmentStart_ - source_.dataBytes();
    if (wanted <= 0) {
        return true;
    }
    const auto bytes = static_cast<std::size_t>(wanted) + kMostBytesOfLastChunks;
    const auto ahead = input_.peek(bytes);
    if (ahead.size() == bytes) {
        return true;
    }
    // The input ends within reach, and the chunks at its end are no data.
    const std::int64_t end =
        source_.chunksAt(layout_.blockBytes, ahead)
            .value_or(source_.dataBytes() + static_cast<std::int64_t>(ahead.size()));
    return end - source_.dataBytes() >= wanted;
}

std::int64_t CompressedWaveDecoder::beforeChunks(std::int64_t frames) {
    if (!chunksFrame_) {
        // Up to the end of the blocks that the frames take, and the chunks that may follow them.
        const std::int64_t bytes = (frames / layout_.blockFrames + 2) * layout_.blockBytes +
                                   static_cast<std::int64_t>(kMostBytesOfLastChunks);
        const auto ahead = input_.peek(static_cast<std::size_t>(bytes));
        if (ahead.size() == static_cast<std::size_t>(bytes)) {
            return segmentFramesRead_ + frames;
        }
        const auto chunks = source_.chunksAt(layout_.blockBytes, ahead);
        chunksFrame_ = chunks ? *chunks / layout_.blockBytes * layout_.blockFrames
                              : std::numeric_limits<std::int64_t>::max();
    }
    return *chunksFrame_;
}

void CompressedWaveDecoder::skipRest() {
    if (!dataLeft_) {
        return;
    }
    const std::int64_t rest = *dataLeft_ - source_.dataBytes();
    const std::int64_t start = input_.position();
    input_.skip(static_cast<std::size_t>(rest));
    if (input_.position() - start < rest) {
        failure_ = Failure::damage;
    }
}

// libsndfile fills the blocks that the input ends before with silence: only whole blocks that came
// count.
std::size_t CompressedWaveDecoder::readSegment(std::span<std::int16_t> samples) {
    // Asked for more than the segment holds, libsndfile's MS ADPCM may give none of what is left.
    auto frames = std::min(static_cast<std::int64_t>(samples.size() / channels()),
                           info_.frames - segmentFramesRead_);
    if (lastFrame_) {
        frames = std::min(frames, *lastFrame_ - framesRead_);
    }
    if (!dataLeft_) {
        frames = std::clamp<std::int64_t>(beforeChunks(frames) - segmentFramesRead_, 0, frames);
    }
    floats_.resize(static_cast<std::size_t>(frames) * channels());
    auto got = static_cast<std::int64_t>(sf_readf_float(file_.get(), floats_.data(), frames));
    source_.rethrow();
    if (sf_error(file_.get()) != SF_ERR_NO_ERROR) {
        failure_ = Failure::damage;
        return 0;
    }
    if (source_.ended()) {
        // The data is cut where it ends before its stated size, whatever the fact chunk says, or
        // inside a block: where the size is unsaid, a byte after data of odd size is its pad, and
        // chunks after the data end it.
        std::int64_t bytes = source_.dataBytes();
        const std::int64_t partial = bytes % layout_.blockBytes;
        const bool padded = !dataLeft_ && partial == 1 && bytes % 2 == 0;
        const auto chunks = dataLeft_ || partial == 0 || padded
                                ? std::nullopt
                                : source_.chunksAt(layout_.blockBytes, {});
        if ((dataLeft_ && bytes < segmentBytes_) || (partial != 0 && !padded && !chunks)) {
            failure_ = Failure::damage;
        }
        bytes = chunks.value_or(bytes);
        const std::int64_t arrived = bytes / layout_.blockBytes * layout_.blockFrames;
        got = std::clamp<std::int64_t>(arrived - segmentFramesRead_, 0, got);
    }
    framesRead_ += got;
    segmentFramesRead_ += got;
    const auto size = static_cast<std::ptrdiff_t>(got * channels());
    std::transform(floats_.begin(), floats_.begin() + size, samples.begin(), toSample);
    return static_cast<std::size_t>(got);
}

}  // namespace

std::unique_ptr<Decoder> openCompressedWave(Input& input, std::span<const unsigned char> format,
                                            std::optional<std::uint32_t> factFrames,
                                            std::optional<std::uint32_t> dataBytes) {
    if (const std::uint32_t tag = littleEndian(format.first(2));
        tag != kMsAdpcmTag && tag != kAlawTag && tag != kMulawTag && tag != kImaAdpcmTag &&
        tag != kGsmTag) {
        throw Unsupported(
            "is a WAV of " + encodingOf(tag) +
            ", which zpdsp doesn't read; convert it with: " + std::string(kByFfmpegToWav));
    }
    const Layout layout{littleEndian(format.subspan(12, 2)), blockFrames(format)};
    if (layout.blockFrames == 0 || layout.blockBytes == 0) {
        return nullptr;
    }
    return opened<CompressedWaveDecoder>(input, format, layout, factFrames, dataBytes);
}

}  // namespace example
