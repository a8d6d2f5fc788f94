#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <new>
#include <vector>

#include "flac_stream.h"

namespace example {
namespace {

// Tags that may end a FLAC file. An ID3v1 tag: 128 bytes from "TAG". An APEv2 tag: a footer of
// 32 bytes from "APETAGEX", whose size at byte 12 counts the items and the footer, and whose flags
// at byte 20 tell of a header of another 32 bytes in front.
constexpr std::size_t kId3v1Bytes = 128;
constexpr std::size_t kApeFooterBytes = 32;
constexpr std::size_t kApeSizeOffset = 12;
constexpr std::size_t kApeFlagsOffset = 20;
constexpr std::uint32_t kApeHeaderFlag = 1U << 31;

// Of the bytes after the last frame, those that are kept to be told apart from a frame: the
// zeros in front are only counted. More than the largest frame, and than tags with a picture.
constexpr std::size_t kMostTagBytes = 8 << 20;

using Handle = std::unique_ptr<FLAC__StreamDecoder, void (*)(FLAC__StreamDecoder*)>;

// Whether `bytes` are an APEv2 tag, then an ID3v1 tag, as either may be missing.
bool areTags(std::span<const unsigned char> bytes) {
    if (bytes.size() >= kId3v1Bytes && begins(bytes.last(kId3v1Bytes), "TAG")) {
        bytes = bytes.first(bytes.size() - kId3v1Bytes);
    }
    if (bytes.size() >= kApeFooterBytes && begins(bytes.last(kApeFooterBytes), "APETAGEX")) {
        const auto footer = bytes.last(kApeFooterBytes);
        const bool header =
            (littleEndian(footer.subspan(kApeFlagsOffset, 4)) & kApeHeaderFlag) != 0;
        const std::uint64_t size = std::uint64_t{littleEndian(footer.subspan(kApeSizeOffset, 4))} +
                                   (header ? kApeFooterBytes : 0);
        if (size < kApeFooterBytes || size > bytes.size()) {
            return false;
        }
        bytes = bytes.first(bytes.size() - size);
    }
    return bytes.empty();
}

// The bytes that libFLAC has been given after the last frame it decoded: at the end of the input,
// the next frame cut short, or what may follow the audio.
class Unframed {
public:
    void add(std::span<const unsigned char> bytes) {
        size_ += bytes.size();
        if (rest_.empty() && !overflowed_) {
            const auto zeros = std::find_if(bytes.begin(), bytes.end(), isNotZero) - bytes.begin();
            zeros_ += static_cast<std::uint64_t>(zeros);
            bytes = bytes.subspan(static_cast<std::size_t>(zeros));
        }
        const std::size_t kept = std::min(bytes.size(), kMostTagBytes - rest_.size());
        rest_.insert(rest_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept));
        overflowed_ = overflowed_ || kept < bytes.size();
    }

    // The first `size` of them turned out to be a frame.
    void drop(std::uint64_t size) {
        if (size >= size_) {
            *this = {};
            return;
        }
        size_ -= size;
        const std::uint64_t zeros = std::min(size, zeros_);
        zeros_ -= zeros;
        const auto framed = rest_.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(
                                                size - zeros, rest_.size()));
        const auto unzeroed = std::find_if(framed, rest_.end(), isNotZero);
        zeros_ += static_cast<std::uint64_t>(unzeroed - framed);
        rest_.erase(rest_.begin(), unzeroed);
    }

    // Whether they are none, or zeros and then tags, which end the file without a loss.
    [[nodiscard]] bool endWhole() const { return !overflowed_ && areTags(rest_); }

private:
    static bool isNotZero(unsigned char byte) { return byte != 0; }

    std::uint64_t size_ = 0;
    std::uint64_t zeros_ = 0;  // in front of `rest_`, which begins with another byte
    std::vector<unsigned char> rest_;
    bool overflowed_ = false;  // where `rest_` lacks some that followed it
};

// A FLAC file, from its "fLaC".
class FileSource final : public FlacSource {
public:
    explicit FileSource(Input& input) : input_(input) {}

    std::size_t read(std::span<unsigned char> bytes) override { return input_.read(bytes); }
    bool atEnd() override { return input_.peek(1).empty(); }

private:
    Input& input_;
};

// libFLAC checks the CRC of every frame and, at the end, the MD5 of all the audio.
class FlacDecoder final : public Decoder {
public:
    FlacDecoder(std::unique_ptr<FlacSource> source, FlacContainer container, int oggSerial)
        : source_(std::move(source)),
          container_(container),
          oggSerial_(oggSerial),
          handle_(FLAC__stream_decoder_new(), FLAC__stream_decoder_delete) {
        if (handle_ == nullptr) {
            throw std::bad_alloc();
        }
    }

    // False if the input holds no stream information.
    bool open() {
        FLAC__StreamDecoder* handle = handle_.get();
        if (!FLAC__stream_decoder_set_md5_checking(handle, true) ||
            init(handle) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
            return false;
        }
        const bool read = FLAC__stream_decoder_process_until_end_of_metadata(handle);
        shield_.rethrow();
        decodedUpTo(handle);
        return read && sampleRate_ > 0 && !lost_;
    }

    [[nodiscard]] std::uint32_t sampleRate() const override { return sampleRate_; }
    [[nodiscard]] std::uint32_t channels() const override { return channels_; }
    [[nodiscard]] std::optional<std::int64_t> declaredFrames() const override {
        return declaredFrames_;
    }

    std::size_t read(std::span<std::int16_t> samples) override {
        while (decoded_.size() - next_ < channels_ && !ended_) {
            decoded_.erase(decoded_.begin(), decoded_.begin() + static_cast<std::ptrdiff_t>(next_));
            next_ = 0;
            decodeFrame();
        }
        const std::size_t frames = std::min(samples.size(), decoded_.size() - next_) / channels_;
        const auto first = decoded_.begin() + static_cast<std::ptrdiff_t>(next_);
        std::copy_n(first, frames * channels_, samples.begin());
        next_ += frames * channels_;
        return frames;
    }

    [[nodiscard]] Failure failure() const override { return failure_; }

private:
    FLAC__StreamDecoderInitStatus init(FLAC__StreamDecoder* handle) {
        if (container_ == FlacContainer::ogg) {
            // libFLAC would read the first stream of the link, which may be a skeleton.
            if (!FLAC__stream_decoder_set_ogg_serial_number(handle, oggSerial_)) {
                return FLAC__STREAM_DECODER_INIT_STATUS_ALREADY_INITIALIZED;
            }
            return FLAC__stream_decoder_init_ogg_stream(handle, readInput, nullptr, nullptr,
                                                        nullptr, atEnd, writeFrame, readMetadata,
                                                        noteError, this);
        }
        // The position of the bytes given tells where each frame ends.
        return FLAC__stream_decoder_init_stream(handle, readInput, nullptr, tellPosition, nullptr,
                                                atEnd, writeFrame, readMetadata, noteError, this);
    }

    void decodeFrame() {
        FLAC__StreamDecoder* handle = handle_.get();
        wrote_ = false;
        const bool going = FLAC__stream_decoder_process_single(handle);
        shield_.rethrow();
        if (wrote_) {
            decodedUpTo(handle);
        }
        if (!going ||
            FLAC__stream_decoder_get_state(handle) == FLAC__STREAM_DECODER_END_OF_STREAM) {
            finish(handle);
        }
    }

    // Forgets the bytes that libFLAC has decoded.
    void decodedUpTo(FLAC__StreamDecoder* handle) {
        FLAC__uint64 position = 0;
        if (container_ == FlacContainer::native &&
            FLAC__stream_decoder_get_decode_position(handle, &position)) {
            unframed_.drop(position - decodedBytes_);
            decodedBytes_ = position;
        }
    }

    // Where the audio matches the MD5 that the stream gives, all of it came, and what follows is
    // no loss. Otherwise the bytes after the last frame must be zeros or tags; in Ogg, the pages
    // tell of a loss.
    void finish(FLAC__StreamDecoder* handle) {
        ended_ = true;
        // False where the audio's MD5 differs from the one the stream gives.
        const bool matched = FLAC__stream_decoder_finish(handle);
        const bool verified = matched && md5Stated_;
        const bool whole = container_ == FlacContainer::ogg ? !lost_ : unframed_.endWhole();
        if (!matched || !(verified || whole)) {
            failure_ = Failure::damage;
        }
    }

    // Each callback is noexcept: what escapes its shield ends the program, and can't unwind
    // libFLAC.
    static FLAC__StreamDecoderReadStatus readInput(const FLAC__StreamDecoder* /*handle*/,
                                                   FLAC__byte bytes[], std::size_t* size,
                                                   void* decoder) noexcept {
        auto& self = *static_cast<FlacDecoder*>(decoder);
        return self.shield_.shield(FLAC__STREAM_DECODER_READ_STATUS_ABORT, [&] {
            const std::span read(bytes, self.source_->read(std::span(bytes, *size)));
            *size = read.size();
            self.given_ += read.size();
            if (self.container_ == FlacContainer::native) {
                self.unframed_.add(read);
            }
            return read.empty() ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                                : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        });
    }

    static FLAC__bool atEnd(const FLAC__StreamDecoder* /*handle*/, void* decoder) noexcept {
        auto& self = *static_cast<FlacDecoder*>(decoder);
        return self.shield_.shield(FLAC__bool{true},
                                   [&] { return static_cast<FLAC__bool>(self.source_->atEnd()); });
    }

    static FLAC__StreamDecoderTellStatus tellPosition(const FLAC__StreamDecoder* /*handle*/,
                                                      FLAC__uint64* position,
                                                      void* decoder) noexcept {
        *position = static_cast<FlacDecoder*>(decoder)->given_;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    // Through a float at full scale ±1, as libsndfile converted them when it read FLAC for zpdsp:
    // the samples, and so the results, stay as they were.
    static FLAC__StreamDecoderWriteStatus writeFrame(const FLAC__StreamDecoder* /*handle*/,
                                                     const FLAC__Frame* frame,
                                                     const FLAC__int32* const channels[],
                                                     void* decoder) noexcept {
        auto& self = *static_cast<FlacDecoder*>(decoder);
        const FLAC__FrameHeader& header = frame->header;
        // A frame after a loss, or of another kind.
        if (self.lost_ || header.channels != self.channels_ ||
            header.sample_rate != self.sampleRate_) {
            self.failure_ = Failure::damage;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        self.wrote_ = true;
        return self.shield_.shield(FLAC__STREAM_DECODER_WRITE_STATUS_ABORT, [&] {
            const auto scale = static_cast<float>(1.0 / (1U << (header.bits_per_sample - 1)));
            for (std::uint32_t index = 0; index < header.blocksize; ++index) {
                for (std::uint32_t channel = 0; channel < header.channels; ++channel) {
                    self.decoded_.push_back(
                        toSample(static_cast<float>(channels[channel][index]) * scale));
                }
            }
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        });
    }

    static void readMetadata(const FLAC__StreamDecoder* /*handle*/,
                             const FLAC__StreamMetadata* metadata, void* decoder) noexcept {
        auto& self = *static_cast<FlacDecoder*>(decoder);
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) {
            return;
        }
        const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
        self.sampleRate_ = info.sample_rate;
        self.channels_ = info.channels;
        // Each 0 where the encoder did not know it.
        if (info.total_samples > 0) {
            self.declaredFrames_ = static_cast<std::int64_t>(info.total_samples);
        }
        self.md5Stated_ = std::any_of(std::begin(info.md5sum), std::end(info.md5sum),
                                      [](FLAC__byte byte) { return byte != 0; });
    }

    // A frame whose CRC fails, or bytes that are no frame: libFLAC goes on at the next frame, if
    // there is one. The bytes after the last frame may be tags.
    static void noteError(const FLAC__StreamDecoder* /*handle*/,
                          FLAC__StreamDecoderErrorStatus /*status*/, void* decoder) noexcept {
        static_cast<FlacDecoder*>(decoder)->lost_ = true;
    }

    std::unique_ptr<FlacSource> source_;
    FlacContainer container_;
    int oggSerial_;
    Handle handle_;
    CallbackShield shield_;
    std::uint32_t sampleRate_ = 0;
    std::uint32_t channels_ = 0;
    std::optional<std::int64_t> declaredFrames_;
    bool md5Stated_ = false;
    std::vector<std::int16_t> decoded_;
    std::size_t next_ = 0;            // in `decoded_`
    std::uint64_t given_ = 0;         // bytes given to libFLAC
    std::uint64_t decodedBytes_ = 0;  // of the bytes given, those that libFLAC has decoded
    Unframed unframed_;               // the bytes given after those
    bool wrote_ = false;              // a frame, in the last call to libFLAC
    bool lost_ = false;
    bool ended_ = false;
    Failure failure_ = Failure::none;
};

}  // namespace

std::unique_ptr<Decoder> openFlac(Input& input) {
    if (!begins(input.peek(4), "fLaC")) {
        return nullptr;
    }
    return openFlacStream(std::make_unique<FileSource>(input), FlacContainer::native);
}

std::unique_ptr<Decoder> openFlacStream(std::unique_ptr<FlacSource> source, FlacContainer container,
                                        int oggSerial) {
    return opened<FlacDecoder>(std::move(source), container, oggSerial);
}

}  // namespace example
