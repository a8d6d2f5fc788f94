#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <new>
#include <vector>

#include "decoder.h"

namespace example {
namespace {

using Handle = std::unique_ptr<FLAC__StreamDecoder, void (*)(FLAC__StreamDecoder*)>;

// libFLAC checks the CRC of every frame and, at the end, the MD5 of all the audio.
class FlacDecoder final : public Decoder {
public:
    explicit FlacDecoder(Input& input)
        : input_(input), handle_(FLAC__stream_decoder_new(), FLAC__stream_decoder_delete) {
        if (handle_ == nullptr) {
            throw std::bad_alloc();
        }
    }

    // False if the input holds no stream information.
    bool open() {
        FLAC__StreamDecoder* handle = handle_.get();
        return FLAC__stream_decoder_set_md5_checking(handle, true) &&
               FLAC__stream_decoder_init_stream(handle, readInput, nullptr, nullptr, nullptr, atEnd,
                                                writeFrame, readMetadata, noteError,
                                                this) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
               FLAC__stream_decoder_process_until_end_of_metadata(handle) && sampleRate_ > 0 &&
               failure_ == Failure::none;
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
            FLAC__StreamDecoder* handle = handle_.get();
            if (!FLAC__stream_decoder_process_single(handle) ||
                FLAC__stream_decoder_get_state(handle) == FLAC__STREAM_DECODER_END_OF_STREAM) {
                ended_ = true;
                // False where the audio's MD5 differs from the one the stream gives.
                if (!FLAC__stream_decoder_finish(handle)) {
                    failure_ = Failure::damage;
                }
            }
        }
        const std::size_t frames = std::min(samples.size(), decoded_.size() - next_) / channels_;
        const auto first = decoded_.begin() + static_cast<std::ptrdiff_t>(next_);
        std::copy_n(first, frames * channels_, samples.begin());
        next_ += frames * channels_;
        return frames;
    }

    [[nodiscard]] Failure failure() const override { return failure_; }

private:
    static FLAC__StreamDecoderReadStatus readInput(const FLAC__StreamDecoder* /*handle*/,
                                                   FLAC__byte bytes[], std::size_t* size,
                                                   void* decoder) {
        Input& input = static_cast<FlacDecoder*>(decoder)->input_;
        *size = input.read(std::span(bytes, *size));
        return *size > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                         : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__bool atEnd(const FLAC__StreamDecoder* /*handle*/, void* decoder) {
        return static_cast<FlacDecoder*>(decoder)->input_.peek(1).empty();
    }

    // Through a float at full scale ±1, as libsndfile converted them when it read FLAC for zpdsp:
    // the samples, and so the results, stay as they were.
    static FLAC__StreamDecoderWriteStatus writeFrame(const FLAC__StreamDecoder* /*handle*/,
                                                     const FLAC__Frame* frame,
                                                     const FLAC__int32* const channels[],
                                                     void* decoder) {
        auto& self = *static_cast<FlacDecoder*>(decoder);
        const FLAC__FrameHeader& header = frame->header;
        if (header.channels != self.channels_ || header.sample_rate != self.sampleRate_) {
            self.failure_ = Failure::damage;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        const auto scale = static_cast<float>(1.0 / (1U << (header.bits_per_sample - 1)));
        for (std::uint32_t index = 0; index < header.blocksize; ++index) {
            for (std::uint32_t channel = 0; channel < header.channels; ++channel) {
                self.decoded_.push_back(
                    toSample(static_cast<float>(channels[channel][index]) * scale));
            }
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void readMetadata(const FLAC__StreamDecoder* /*handle*/,
                             const FLAC__StreamMetadata* metadata, void* decoder) {
        auto& self = *static_cast<FlacDecoder*>(decoder);
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) {
            return;
        }
        const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
        self.sampleRate_ = info.sample_rate;
        self.channels_ = info.channels;
        // 0 where the encoder did not know it.
        if (info.total_samples > 0) {
            self.declaredFrames_ = static_cast<std::int64_t>(info.total_samples);
        }
    }

    // A frame whose CRC fails, or bytes that are no frame: libFLAC goes on at the next frame.
    static void noteError(const FLAC__StreamDecoder* /*handle*/,
                          FLAC__StreamDecoderErrorStatus /*status*/, void* decoder) {
        static_cast<FlacDecoder*>(decoder)->failure_ = Failure::damage;
    }

    Input& input_;
    Handle handle_;
    std::uint32_t sampleRate_ = 0;
    std::uint32_t channels_ = 0;
    std::optional<std::int64_t> declaredFrames_;
    std::vector<std::int16_t> decoded_;
    std::size_t next_ = 0;  // in `decoded_`
    bool ended_ = false;
    Failure failure_ = Failure::none;
};

}  // namespace

std::unique_ptr<Decoder> openFlac(Input& input) {
    if (!begins(input.peek(4), "fLaC")) {
        return nullptr;
    }
    return opened<FlacDecoder>(input);
}

}  // namespace example
