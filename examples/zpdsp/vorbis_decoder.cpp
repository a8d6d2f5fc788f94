/*
 * Decodes Ogg Vorbis from an Input into interleaved 16-bit samples through libvorbisfile. The
 * library pulls its bytes through readInput(), and what is thrown there waits in shield_ until the
 * library's call has returned. open() must succeed before read(), which divides by the channel
 * count that it sets.
 */
#include <vorbis/vorbisfile.h>

#include "decoder.h"
#include "ogg_pages.h"

namespace example {
namespace {

class VorbisDecoder final : public OggDecoder {
public:
    explicit VorbisDecoder(Input& input) : OggDecoder(input) {}
    ~VorbisDecoder() override {
        if (opened_) {
            ov_clear(&file_);
        }
    }
    // The library holds `this` as its data source, and file_ has pointers into itself, so a copy
    // would refer to the original.
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // False if the input begins with no Vorbis stream. Without a seek, libvorbisfile reads each
    // link of a chain as it comes.
    bool open() {
        const ov_callbacks callbacks{readInput, nullptr, nullptr, nullptr};
        opened_ = ov_open_callbacks(this, &file_, nullptr, 0, callbacks) == 0;
        // Comes before the check of opened_, so that an error of the input isn't taken for one
        // that holds no Vorbis.
        shield_.rethrow();
        if (!opened_) {
            return false;
        }
        const vorbis_info* info = ov_info(&file_, -1);
        sampleRate_ = static_cast<std::uint32_t>(info->rate);
        channels_ = static_cast<std::uint32_t>(info->channels);
        return true;
    }

    [[nodiscard]] std::uint32_t sampleRate() const override { return sampleRate_; }
    [[nodiscard]] std::uint32_t channels() const override { return channels_; }

    std::size_t read(std::span<std::int16_t> samples) override {
        float** decoded = nullptr;
        int link = 0;
        const int frames = static_cast<int>(samples.size() / channels_);
        // Starts the loop; a gap in the data is then passed over, and decoding goes on after it.
        long got = OV_HOLE;
        while (got == OV_HOLE) {
            got = ov_read_float(&file_, &decoded, frames, &link);
            shield_.rethrow();
        }
        if (stopsAt(got)) {
            return 0;
        }
        // A later link of a chain may differ. This is checked before the copy, as after a stereo
        // start a mono link has no decoded[1].
        const vorbis_info* info = ov_info(&file_, -1);
        if (info->rate != sampleRate_ || info->channels != static_cast<int>(channels_)) {
            failure_ = Failure::formatChange;
            return 0;
        }
        for (long frame = 0; frame < got; ++frame) {
            for (std::uint32_t channel = 0; channel < channels_; ++channel) {
                // From one array per channel to interleaved: in stereo, frame 3 of channel 1 goes
                // to samples[7].
                samples[frame * channels_ + channel] = toSample(decoded[channel][frame]);
            }
        }
        return static_cast<std::size_t>(got);
    }

private:
    // The library takes 0 for the end of its input, which ends its call all the same.
    static std::size_t readInput(void* bytes, std::size_t size, std::size_t count, void* decoder) {
        auto& self = *static_cast<VorbisDecoder*>(decoder);
        return self.shield_.shield<std::size_t>(0, [&] {
            const std::span buffer(static_cast<unsigned char*>(bytes), size * count);
            return self.input_.read(buffer) / size;
        });
    }

    OggVorbis_File file_{};
    bool opened_ = false;
    // Of the first link, which read() holds later ones to.
    std::uint32_t sampleRate_ = 0;
    std::uint32_t channels_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> openVorbis(Input& input) {
    return opened<VorbisDecoder>(input);
}

}  // namespace example
