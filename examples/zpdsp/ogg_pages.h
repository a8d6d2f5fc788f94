// What the Ogg decoders share: one is chosen by the codec of the first audio stream, and each reads
// its input through a watch on its pages. Their libraries get past a page whose checksum fails or
// that is missing, as they must at the start of each link of a chain, and stop without complaint
// where the stream stops.
#pragma once

#include <ogg/ogg.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "decoder.h"
#include "input.h"

namespace example {

// An audio codec that an Ogg stream may hold, known by the bytes that begin its first packet.
struct OggCodec {
    std::string_view id;
    std::unique_ptr<Decoder> (*open)(Input& input);
};

// Those that zpdsp reads, each with its decoder. FLAC has two mappings: the first sends the native
// stream's bytes as they come, its marker alone in the first packet, as some muxers still write it.
inline constexpr std::array kOggCodecs{
    OggCodec{"\x01vorbis", openVorbis},
    OggCodec{"OpusHead", openOpus},
    OggCodec{"\177FLAC", openOggFlac},
    OggCodec{"fLaC", openOggFlac},
};

// The first audio stream of the Ogg link at the head of the input, past any other streams, such
// as a skeleton, that begin with it: its codec, null where the link begins with none that is read;
// its serial number; and its first packet, which stays valid until the input is read.
struct OggAudioAhead {
    const OggCodec* codec = nullptr;
    int serial = 0;
    std::span<const unsigned char> head;
};
OggAudioAhead oggAudioAhead(Input& input);

inline const OggCodec* oggCodecAhead(Input& input) {
    return oggAudioAhead(input).codec;
}

// The serial number of a page.
int serialOf(std::span<const unsigned char> page);

// The whole page at `offset` into the bytes to come, or none where no page begins there or the
// input ends inside it.
std::span<const unsigned char> oggPageAt(Input& input, std::size_t offset);

// Whether the page is the first, or the last, of its stream.
bool beginsStream(std::span<const unsigned char> page);
bool endsStream(std::span<const unsigned char> page);

class OggInput {
public:
    // A library that reads a chain as one stream takes a link whose audio stream has the serial
    // number of the link before for a part of that one: `renumbers` gives such a stream another
    // number on its way to the library, which then gets whole pages.
    OggInput(Input& input, bool renumbers);
    ~OggInput();
    OggInput(const OggInput&) = delete;
    OggInput& operator=(const OggInput&) = delete;

    // Fills the front of `bytes` as Input::read does, and sees the pages in them.
    std::size_t read(std::span<unsigned char> bytes);

    // The first fault that the pages seen so far show.
    [[nodiscard]] Failure failure() const { return failure_; }

    // Where the decoder has met the end of its stream, of which it may have left some bytes
    // unread: whether all that came was whole, with every stream ended.
    Failure finish();

private:
    void see(std::span<const unsigned char> bytes);
    void watch(const ogg_page& page);
    void begin(const ogg_page& page);
    [[nodiscard]] bool holdsPartialPage() const;
    void fail(Failure failure);
    // Takes the page at the head of the input, renumbered where it must be.
    void takePage(std::span<const unsigned char> page);

    Input& input_;
    bool renumbers_;
    std::vector<unsigned char> page_;  // taken, and not yet read in full
    std::size_t pageRead_ = 0;
    // The audio stream's serial number in the present link, and the one that the library gets.
    std::optional<std::pair<int, int>> renumbered_;
    ogg_sync_state sync_{};
    // Of each stream that has begun and not ended, by serial number: the sequence number that its
    // next page must have. A chain ends its streams before it begins others, so this stays short.
    std::vector<std::pair<int, long>> nextPages_;
    const OggCodec* codec_ = nullptr;  // of the first audio stream
    std::optional<int> givenSerial_;   // of the last audio stream to begin, as the library knows it
    int audioStreams_ = 0;             // in the present link
    bool skipped_ = false;
    bool beginning_ = false;
    Failure failure_ = Failure::none;
};

// What the Ogg decoders share besides their library.
class OggDecoder : public Decoder {
public:
    explicit OggDecoder(Input& input, bool renumbers = true) : input_(input, renumbers) {}

    // Read without seeking, a stream gives no length: its end-of-stream flag tells that all came.
    [[nodiscard]] std::optional<std::int64_t> declaredFrames() const final { return std::nullopt; }
    [[nodiscard]] Failure failure() const final { return failure_; }

protected:
    // After the library's read gave `got` frames, or its error where that is negative: whether the
    // read stops there, at damage or at the end of the stream.
    bool stopsAt(long got);

    OggInput input_;
    CallbackShield shield_;  // for the library's read callback
    Failure failure_ = Failure::none;
};

}  // namespace example
