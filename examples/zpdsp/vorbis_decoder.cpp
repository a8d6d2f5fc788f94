#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <new>

#include "decoder.h"

namespace example {
namespace {

// Sees every page of the stream as libvorbisfile reads it. libvorbisfile gets past a page whose
// checksum fails or that is missing, as it must at the start of each link of a chain, and stops
// without complaint where the stream stops.
class PageWatch {
public:
    PageWatch() { ogg_sync_init(&sync_); }
    ~PageWatch() { ogg_sync_clear(&sync_); }
    PageWatch(const PageWatch&) = delete;
    PageWatch& operator=(const PageWatch&) = delete;

    void see(std::span<const unsigned char> bytes) {
        char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(bytes.size()));
        if (buffer == nullptr) {
            throw std::bad_alloc();
        }
        std::copy(bytes.begin(), bytes.end(), buffer);
        ogg_sync_wrote(&sync_, static_cast<long>(bytes.size()));
        ogg_page page;
        for (long size = 0; (size = ogg_sync_pageseek(&sync_, &page)) != 0;) {
            if (size < 0) {
                skipped_ = true;
                continue;
            }
            // A page after bytes that were no page, a page out of sequence, or a stream that
            // begins before the last one has ended, tells of a loss; bytes after the last
            // stream's end tell of none.
            const bool begins = ogg_page_bos(&page) != 0;
            const auto [expected, known] = nextPages_.try_emplace(ogg_page_serialno(&page), 0);
            if (skipped_ || ogg_page_pageno(&page) != expected->second || known != begins ||
                (begins && seenPage_ && !ended_ && !beginning_)) {
                damaged_ = true;
            }
            expected->second = ogg_page_pageno(&page) + 1;
            beginning_ = begins;
            ended_ = ogg_page_eos(&page) != 0;
            seenPage_ = true;
        }
    }

    // Whether the stream so far is whole, if it ends here.
    [[nodiscard]] bool wholeIfEnded() const { return !damaged_ && ended_; }
    [[nodiscard]] bool damaged() const { return damaged_; }

private:
    ogg_sync_state sync_{};
    std::map<int, long> nextPages_;  // the sequence number that each stream's next page must have
    bool skipped_ = false;
    bool seenPage_ = false;
    bool beginning_ = false;
    bool ended_ = false;
    bool damaged_ = false;
};

class VorbisDecoder final : public Decoder {
public:
    explicit VorbisDecoder(Input& input) : input_(input) {}
    ~VorbisDecoder() override {
        if (opened_) {
            ov_clear(&file_);
        }
    }
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // False if the input begins with no Vorbis stream. Without a seek, libvorbisfile reads each
    // link of a chain as it comes.
    bool open() {
        const ov_callbacks callbacks{readInput, nullptr, nullptr, nullptr};
        opened_ = ov_open_callbacks(this, &file_, nullptr, 0, callbacks) == 0;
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
    // Read without seeking, a stream gives no length: its end-of-stream flag tells that all came.
    [[nodiscard]] std::optional<std::int64_t> declaredFrames() const override {
        return std::nullopt;
    }

    std::size_t read(std::span<std::int16_t> samples) override {
        float** decoded = nullptr;
        int link = 0;
        const int frames = static_cast<int>(samples.size() / channels_);
        long got = OV_HOLE;
        while (got == OV_HOLE) {
            got = ov_read_float(&file_, &decoded, frames, &link);
        }
        if (got < 0 || pages_.damaged()) {
            failure_ = Failure::damage;
            return 0;
        }
        if (got == 0) {
            // The end of the input, of which libvorbisfile may have left some bytes unread: the
            // last page must have ended its stream.
            for (std::span bytes = input_.peek(1); !bytes.empty(); bytes = input_.peek(1)) {
                std::array<unsigned char, 4096> rest{};
                pages_.see(std::span(rest).first(input_.read(rest)));
            }
            failure_ = pages_.wholeIfEnded() ? Failure::none : Failure::damage;
            return 0;
        }
        const vorbis_info* info = ov_info(&file_, -1);
        if (info->rate != sampleRate_ || info->channels != static_cast<int>(channels_)) {
            failure_ = Failure::formatChange;
            return 0;
        }
        for (long frame = 0; frame < got; ++frame) {
            for (std::uint32_t channel = 0; channel < channels_; ++channel) {
                samples[frame * channels_ + channel] = toSample(decoded[channel][frame]);
            }
        }
        return static_cast<std::size_t>(got);
    }

    [[nodiscard]] Failure failure() const override { return failure_; }

private:
    static std::size_t readInput(void* bytes, std::size_t size, std::size_t count, void* decoder) {
        auto& self = *static_cast<VorbisDecoder*>(decoder);
        const std::span<unsigned char> read(static_cast<unsigned char*>(bytes), size * count);
        const std::size_t got = self.input_.read(read);
        self.pages_.see(read.first(got));
        return got / size;
    }

    Input& input_;
    PageWatch pages_;
    OggVorbis_File file_{};
    bool opened_ = false;
    std::uint32_t sampleRate_ = 0;
    std::uint32_t channels_ = 0;
    Failure failure_ = Failure::none;
};

}  // namespace

std::unique_ptr<Decoder> openVorbis(Input& input) {
    if (const auto head = input.peek(4);
        head.size() < 4 || std::memcmp(head.data(), "OggS", 4) != 0) {
        return nullptr;
    }
    auto decoder = std::make_unique<VorbisDecoder>(input);
    if (!decoder->open()) {
        return nullptr;
    }
    return decoder;
}

}  // namespace example
