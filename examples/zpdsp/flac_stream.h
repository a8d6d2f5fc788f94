// libFLAC's decoder of one FLAC stream, native or in Ogg, which the FLAC and the Ogg FLAC readers
// share.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "decoder.h"

namespace example {

// Where the stream's bytes come from. Each call may throw what Input::read throws.
class FlacSource {
public:
    FlacSource() = default;
    virtual ~FlacSource() = default;
    FlacSource(const FlacSource&) = delete;
    FlacSource& operator=(const FlacSource&) = delete;

    // As Input::read does.
    virtual std::size_t read(std::span<unsigned char> bytes) = 0;
    virtual bool atEnd() = 0;
};

enum class FlacContainer { native, ogg };

// Null where the source holds no stream information. Native FLAC is whole where its MD5 matches,
// or where only zeros and tags follow its last frame; in Ogg, where the stream of that serial
// number is read, the pages tell of a loss.
std::unique_ptr<Decoder> openFlacStream(std::unique_ptr<FlacSource> source, FlacContainer container,
                                        int oggSerial = 0);

}  // namespace example
