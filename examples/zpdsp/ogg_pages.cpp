#include "ogg_pages.h"

#include <algorithm>
#include <new>

namespace example {
namespace {

// A page header: 27 bytes, of which the last counts the lacing values that follow, each the size
// of a piece of the body.
constexpr std::size_t kPageHeaderBytes = 27;

// The streams that may begin a link ahead of its audio, such as a skeleton or video, looked at in
// as many pages at most.
constexpr int kMostLeadingPages = 16;

// Of the bytes from `offset`: the page's size, or 0 where they hold no whole page header.
std::size_t pageBytes(Input& input, std::size_t offset) {
    const auto head = input.peek(offset + kPageHeaderBytes).subspan(offset);
    if (head.size() < kPageHeaderBytes || !begins(head, "OggS")) {
        return 0;
    }
    const std::size_t segments = head[kPageHeaderBytes - 1];
    const auto lacing = input.peek(offset + kPageHeaderBytes + segments).subspan(offset);
    if (lacing.size() < kPageHeaderBytes + segments) {
        return 0;
    }
    std::size_t size = kPageHeaderBytes + segments;
    for (const unsigned char piece : lacing.subspan(kPageHeaderBytes)) {
        size += piece;
    }
    return size;
}

// The codec whose id begins `packet`, or null.
const OggCodec* codecOf(std::span<const unsigned char> packet) {
    const auto codec = std::ranges::find_if(
        kOggCodecs, [&](const OggCodec& known) { return begins(packet, known.id); });
    return codec != kOggCodecs.end() ? &*codec : nullptr;
}

}  // namespace

std::unique_ptr<Decoder> openOgg(Input& input) {
    constexpr unsigned kBeginsStream = 0x02;  // in the page header's flags, its 6th byte
    std::size_t offset = 0;
    for (int page = 0; page < kMostLeadingPages; ++page) {
        const std::size_t size = pageBytes(input, offset);
        const auto bytes = input.peek(offset + size).subspan(offset);
        if (size == 0 || bytes.size() < size || (bytes[5] & kBeginsStream) == 0) {
            return nullptr;
        }
        // A page that begins a stream holds its first packet alone.
        if (const OggCodec* codec = codecOf(bytes.subspan(kPageHeaderBytes + bytes[26]))) {
            return codec->open(input);
        }
        offset += size;
    }
    return nullptr;
}

OggInput::OggInput(Input& input) : input_(input) {
    ogg_sync_init(&sync_);
}

OggInput::~OggInput() {
    ogg_sync_clear(&sync_);
}

std::size_t OggInput::read(std::span<unsigned char> bytes) {
    const std::size_t got = input_.read(bytes);
    see(bytes.first(got));
    return got;
}

Failure OggInput::finish() {
    for (std::span bytes = input_.peek(1); !bytes.empty(); bytes = input_.peek(1)) {
        std::array<unsigned char, 4096> rest{};
        read(rest);
    }
    if (!nextPages_.empty() || holdsPartialPage()) {
        fail(Failure::damage);
    }
    return failure_;
}

void OggInput::see(std::span<const unsigned char> bytes) {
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
        } else {
            watch(page);
        }
    }
}

// A page after bytes that were no page, or out of its stream's sequence, tells of a loss; bytes
// after the last stream's end tell of none.
void OggInput::watch(const ogg_page& page) {
    if (skipped_) {
        fail(Failure::damage);
    }
    if (ogg_page_bos(&page) != 0) {
        begin(page);
    }
    beginning_ = ogg_page_bos(&page) != 0;
    const auto stream =
        std::ranges::find(nextPages_, ogg_page_serialno(&page), &std::pair<int, long>::first);
    if (stream == nextPages_.end() || ogg_page_pageno(&page) != stream->second) {
        fail(Failure::damage);
    } else if (ogg_page_eos(&page) != 0) {
        nextPages_.erase(stream);
    } else {
        ++stream->second;
    }
}

// The streams of a link begin together, once every stream of the link before has ended.
void OggInput::begin(const ogg_page& page) {
    if (!beginning_) {
        if (!nextPages_.empty()) {
            fail(Failure::damage);
        }
        audioStreams_ = 0;
    }
    const int serial = ogg_page_serialno(&page);
    if (std::ranges::find(nextPages_, serial, &std::pair<int, long>::first) != nextPages_.end()) {
        fail(Failure::damage);
        return;
    }
    nextPages_.emplace_back(serial, 0);
    const OggCodec* codec = codecOf(std::span(page.body, static_cast<std::size_t>(page.body_len)));
    if (codec == nullptr) {
        return;
    }
    if (++audioStreams_ > 1) {
        fail(Failure::severalStreams);
    }
    // The library would take it for the stream before, and decode it with that one's headers.
    if (serial == audioSerial_) {
        fail(Failure::damage);
    }
    audioSerial_ = serial;
    if (codec_.empty()) {
        codec_ = codec->id;
    } else if (codec->id != codec_) {
        fail(Failure::codecChange);
    }
}

// The bytes after the last whole page, where the input ends inside a page.
bool OggInput::holdsPartialPage() const {
    return begins(std::span(sync_.data + sync_.returned,
                            static_cast<std::size_t>(sync_.fill - sync_.returned)),
                  "OggS");
}

void OggInput::fail(Failure failure) {
    if (failure_ == Failure::none) {
        failure_ = failure;
    }
}

// A link in another codec shows on its first page, which may come in the same read as the last
// pages of the link before: the library gives their samples first, and then fails.
bool OggDecoder::stopsAt(long got) {
    const Failure seen = input_.failure();
    if (got > 0 && (seen == Failure::none || seen == Failure::codecChange)) {
        return false;
    }
    if (got == 0) {
        failure_ = input_.finish();
    } else {
        failure_ = seen == Failure::none ? Failure::damage : seen;
    }
    return true;
}

}  // namespace example
