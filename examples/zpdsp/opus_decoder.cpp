#include <opusfile.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoder.h"
#include "ogg_pages.h"

namespace example {
namespace {

// Whatever the rate of the audio that was encoded.
constexpr std::uint32_t kOpusRate = 48000;

class OpusDecoder final : public OggDecoder {
public:
    explicit OpusDecoder(Input& input) : OggDecoder(input) {}
    ~OpusDecoder() override {
        if (file_ != nullptr) {
            op_free(file_);
        }
    }
    OpusDecoder(const OpusDecoder&) = delete;
    OpusDecoder& operator=(const OpusDecoder&) = delete;

    // False if the input begins with no Opus stream. Without a seek, libopusfile reads each link
    // of a chain as it comes.
    bool open() {
        const OpusFileCallbacks callbacks{readInput, nullptr, nullptr, nullptr};
        file_ = op_open_callbacks(this, &callbacks, nullptr, 0, nullptr);
        shield_.rethrow();
        if (file_ == nullptr) {
            return false;
        }
        channels_ = static_cast<std::uint32_t>(op_channel_count(file_, -1));
        return true;
    }

    [[nodiscard]] std::uint32_t sampleRate() const override { return kOpusRate; }
    [[nodiscard]] std::uint32_t channels() const override { return channels_; }

    std::size_t read(std::span<std::int16_t> samples) override {
        decoded_.resize(samples.size());
        int link = 0;
        int got = OP_HOLE;
        while (got == OP_HOLE) {
            got = op_read_float(file_, decoded_.data(), static_cast<int>(decoded_.size()), &link);
            shield_.rethrow();
        }
        if (stopsAt(got)) {
            return 0;
        }
        if (op_channel_count(file_, link) != static_cast<int>(channels_)) {
            failure_ = Failure::formatChange;
            return 0;
        }
        const auto frames = static_cast<std::size_t>(got);
        std::transform(decoded_.begin(),
                       decoded_.begin() + static_cast<std::ptrdiff_t>(frames * channels_),
                       samples.begin(), toSample);
        return frames;
    }

private:
    // A negative count is the library's read error.
    static int readInput(void* decoder, unsigned char* bytes, int size) {
        auto& self = *static_cast<OpusDecoder*>(decoder);
        return self.shield_.shield(-1, [&] {
            const std::span buffer(bytes, static_cast<std::size_t>(size));
            return static_cast<int>(self.input_.read(buffer));
        });
    }

    OggOpusFile* file_ = nullptr;
    std::uint32_t channels_ = 0;
    std::vector<float> decoded_;  // interleaved
};

// The identification header gives the channels at byte 9 and the mapping family at byte 18.
constexpr std::size_t kChannelsAt = 9;
constexpr std::size_t kFamilyAt = 18;
constexpr unsigned char kUndefinedLayout = 255;

}  // namespace

// libopusfile refuses channels without a layout, which FFmpeg decodes.
std::unique_ptr<Decoder> openOpus(Input& input) {
    if (const auto head = oggAudioAhead(input).head;
        head.size() > kFamilyAt && head[kFamilyAt] == kUndefinedLayout) {
        const unsigned channels = head[kChannelsAt];
        throw Unsupported("holds Opus of " + std::to_string(channels) +
                          (channels == 1 ? " channel" : " channels") +
                          " in mapping family 255, without a layout, which zpdsp doesn't read; "
                          "convert it with: " +
                          std::string(channels > 2 ? kByFfmpeg.toStereoAndRate : kByFfmpeg.toRate));
    }
    return opened<OpusDecoder>(input);
}

}  // namespace example
