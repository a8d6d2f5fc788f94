// What the Ogg decoders share: they read their input through a watch on its pages. Their libraries
// get past a page whose checksum fails or that is missing, as they must at the start of each link
// of a chain, and stop without complaint where the stream stops.
#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <map>
#include <span>
#include <string_view>

#include "decoder.h"
#include "input.h"

namespace example {

class OggInput {
public:
    explicit OggInput(Input& input);
    ~OggInput();
    OggInput(const OggInput&) = delete;
    OggInput& operator=(const OggInput&) = delete;

    // Fills the front of `bytes` as Input::read does, and sees the pages in them.
    std::size_t read(std::span<unsigned char> bytes);

    [[nodiscard]] bool damaged() const { return damaged_; }

    // Where the decoder has met the end of its stream, of which it may have left some bytes
    // unread: whether all that came was whole, with the end-of-stream flag on the last page.
    Failure finish();

private:
    void see(std::span<const unsigned char> bytes);

    Input& input_;
    ogg_sync_state sync_{};
    std::map<int, long> nextPages_;  // the sequence number that each stream's next page must have
    bool skipped_ = false;
    bool seenPage_ = false;
    bool beginning_ = false;
    bool ended_ = false;
    bool damaged_ = false;
};

// What the Ogg decoders share besides their library.
class OggDecoder : public Decoder {
public:
    explicit OggDecoder(Input& input) : input_(input) {}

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

// Whether the input begins with an Ogg page whose first packet begins with `id`, which names the
// codec of its stream.
bool beginsOggStream(Input& input, std::string_view id);

}  // namespace example
