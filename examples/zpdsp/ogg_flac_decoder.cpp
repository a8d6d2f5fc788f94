// FLAC in Ogg, a chain of links each read by a decoder of its own.
#include <algorithm>
#include <limits>

#include "flac_stream.h"
#include "ogg_pages.h"

namespace example {
namespace {

// One link of an Ogg chain, from its first page to the end of the page that ends its audio
// stream: libFLAC reads one stream only, and the next link is given to another decoder. Pages of
// other streams, such as a skeleton or video, pass to it, and it leaves them out.
class LinkSource final : public FlacSource {
public:
    LinkSource(OggInput& pages, Input& input, int serial)
        : pages_(pages), input_(input), serial_(serial) {}

    std::size_t read(std::span<unsigned char> bytes) override {
        if (left_ == 0) {
            if (last_) {
                return 0;
            }
            startPage();
        }
        const std::size_t got =
            pages_.read(bytes.first(std::min<std::uint64_t>(bytes.size(), left_)));
        left_ = got == 0 ? 0 : left_ - got;
        return got;
    }

    bool atEnd() override { return (left_ == 0 && last_) || input_.peek(1).empty(); }

private:
    void startPage() {
        const auto page = oggPageAt(input_, 0);
        // Bytes that are no whole page go to libFLAC, and to the page watcher, which tells of the
        // loss.
        if (page.empty()) {
            left_ = std::numeric_limits<std::uint64_t>::max();
            return;
        }
        last_ = endsStream(page) && serialOf(page) == serial_;
        left_ = page.size();
    }

    OggInput& pages_;
    Input& input_;
    int serial_;              // of the audio stream
    std::uint64_t left_ = 0;  // bytes of the present page
    bool last_ = false;       // whether it ends the stream
};

// The links of an Ogg chain one after another, each by a decoder of its own.
class OggFlacDecoder final : public OggDecoder {
public:
    explicit OggFlacDecoder(Input& input) : OggDecoder(input, false), raw_(input) {}

    // False if the input begins with no Ogg FLAC stream.
    bool open() {
        link_ = openLink();
        return link_ != nullptr;
    }

    [[nodiscard]] std::uint32_t sampleRate() const override { return link_->sampleRate(); }
    [[nodiscard]] std::uint32_t channels() const override { return link_->channels(); }

    // The pages of the next link, of another codec, may come in the read that ends this one.
    std::size_t read(std::span<std::int16_t> samples) override {
        while (failure_ == Failure::none) {
            const std::size_t got = link_->read(samples);
            const Failure seen = input_.failure();
            if (link_->failure() != Failure::none) {
                failure_ = seen != Failure::none ? seen : Failure::damage;
            } else if (seen != Failure::none && seen != Failure::codecChange) {
                failure_ = seen;
            }
            if (got > 0 || failure_ != Failure::none || !nextLink()) {
                return got;
            }
        }
        return 0;
    }

private:
    std::unique_ptr<Decoder> openLink() {
        const OggAudioAhead audio = oggAudioAhead(raw_);
        if (audio.codec == nullptr || audio.codec->open != openOggFlac) {
            return nullptr;
        }
        return openFlacStream(std::make_unique<LinkSource>(input_, raw_, audio.serial),
                              FlacContainer::ogg, audio.serial);
    }

    // After a link's audio stream has ended, and the pages of its other streams: whether another
    // link follows, of the same kind. Bytes that are no page may follow the last; a page cut short
    // is a loss.
    bool nextLink() {
        std::vector<unsigned char> other;
        for (auto page = oggPageAt(raw_, 0); !page.empty() && !beginsStream(page);
             page = oggPageAt(raw_, 0)) {
            other.resize(page.size());
            input_.read(other);
        }
        if (!begins(raw_.peek(4), "OggS")) {
            failure_ = input_.finish();
            return false;
        }
        auto next = openLink();
        if (next == nullptr) {
            failure_ = oggCodecAhead(raw_) != nullptr ? Failure::codecChange : Failure::damage;
        } else if (next->sampleRate() != sampleRate() || next->channels() != channels()) {
            failure_ = Failure::formatChange;
        } else {
            link_ = std::move(next);
        }
        return failure_ == Failure::none;
    }

    Input& raw_;  // for a look at the next page
    std::unique_ptr<Decoder> link_;
};

}  // namespace

std::unique_ptr<Decoder> openOggFlac(Input& input) {
    return opened<OggFlacDecoder>(input);
}

}  // namespace example
