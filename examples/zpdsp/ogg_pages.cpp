#include "ogg_pages.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <string_view>

namespace example {
namespace {

// A page header: 27 bytes, of which the 6th holds flags and the last counts the lacing values
// that follow, each the size of a piece of the body.
constexpr std::size_t kPageHeaderBytes = 27;
constexpr std::size_t kFlagsAt = 5;
constexpr unsigned kBeginsStream = 0x02;
constexpr unsigned kEndsStream = 0x04;
constexpr std::size_t kSerialAt = 14;

// A page holds at most 255 lacing values of 255 bytes each.
constexpr std::size_t kMostPageBytes = kPageHeaderBytes + 255 + 255 * 255;

// The streams that may begin a link ahead of its audio, such as a skeleton or video, looked at in
// as many pages at most.
constexpr int kMostLeadingPages = 16;

// The codec whose id begins `packet`, or null.
const OggCodec* codecOf(std::span<const unsigned char> packet) {
    const auto codec = std::ranges::find_if(
        kOggCodecs, [&](const OggCodec& known) { return begins(packet, known.id); });
    return codec != kOggCodecs.end() ? &*codec : nullptr;
}

}  // namespace

std::span<const unsigned char> oggPageAt(Input& input, std::size_t offset) {
    // As many bytes from `offset`, or fewer where the input ends sooner.
    const auto ahead = [&](std::size_t size) {
        const auto bytes = input.peek(offset + size);
        return bytes.subspan(std::min(offset, bytes.size()));
    };
    const auto header = ahead(kPageHeaderBytes);
    if (header.size() < kPageHeaderBytes || !begins(header, "OggS")) {
        return {};
    }
    const std::size_t segments = header[kPageHeaderBytes - 1];
    const auto lacing = ahead(kPageHeaderBytes + segments).subspan(kPageHeaderBytes);
    if (lacing.size() < segments) {
        return {};
    }
    const std::size_t size =
        std::accumulate(lacing.begin(), lacing.end(), kPageHeaderBytes + segments);
    const auto page = ahead(size);
    return page.size() == size ? page : std::span<const unsigned char>();
}

bool beginsStream(std::span<const unsigned char> page) {
    return (page[kFlagsAt] & kBeginsStream) != 0;
}

bool endsStream(std::span<const unsigned char> page) {
    return (page[kFlagsAt] & kEndsStream) != 0;
}

int serialOf(std::span<const unsigned char> page) {
    return static_cast<int>(littleEndian(page.subspan(kSerialAt, 4)));
}

OggAudioAhead oggAudioAhead(Input& input) {
    std::size_t offset = 0;
    for (int index = 0; index < kMostLeadingPages; ++index) {
        const auto page = oggPageAt(input, offset);
        if (page.empty() || !beginsStream(page)) {
            return {};
        }
        // A page that begins a stream holds its first packet alone.
        const auto packet = page.subspan(kPageHeaderBytes + page[kPageHeaderBytes - 1]);
        if (const OggCodec* codec = codecOf(packet)) {
            return {codec, serialOf(page), packet};
        }
        offset += page.size();
    }
    return {};
}

OggInput::OggInput(Input& input, bool renumbers) : input_(input), renumbers_(renumbers) {
    ogg_sync_init(&sync_);
}

OggInput::~OggInput() {
    ogg_sync_clear(&sync_);
}

std::size_t OggInput::read(std::span<unsigned char> bytes) {
    if (renumbers_ && pageRead_ == page_.size()) {
        if (const auto page = oggPageAt(input_, 0); !page.empty()) {
            takePage(page);
        } else {
            // Bytes that are no whole page, up to where one may begin.
            constexpr std::string_view kCapture = "OggS";
            const auto ahead = input_.peek(kMostPageBytes);
            const auto next =
                std::search(ahead.begin() + std::min<std::ptrdiff_t>(1, std::ssize(ahead)),
                            ahead.end(), kCapture.begin(), kCapture.end());
            bytes =
                bytes.first(std::min(bytes.size(), static_cast<std::size_t>(next - ahead.begin())));
        }
    }
    if (pageRead_ < page_.size()) {
        const std::size_t size = std::min(bytes.size(), page_.size() - pageRead_);
        std::copy_n(page_.begin() + static_cast<std::ptrdiff_t>(pageRead_), size, bytes.begin());
        pageRead_ += size;
        return size;
    }
    const std::size_t got = input_.read(bytes);
    see(bytes.first(got));
    return got;
}

void OggInput::takePage(std::span<const unsigned char> page) {
    page_.assign(page.begin(), page.end());
    pageRead_ = 0;
    input_.skip(page.size());
    see(page_);
    if (!renumbered_ || serialOf(page_) != renumbered_->first) {
        return;
    }
    const int serial = renumbered_->second;
    for (std::size_t index = 0; index < 4; ++index) {
        page_[kSerialAt + index] =
            static_cast<unsigned char>(static_cast<unsigned>(serial) >> (8 * index));
    }
    const std::size_t headerBytes = kPageHeaderBytes + page_[kPageHeaderBytes - 1];
    ogg_page checked{page_.data(), static_cast<long>(headerBytes), page_.data() + headerBytes,
                     static_cast<long>(page_.size() - headerBytes)};
    ogg_page_checksum_set(&checked);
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
    // A link whose audio stream has the number of the one before, as where two files from the same
    // encoder are joined, is given another on its way to the library, which would take it for the
    // stream before.
    const auto taken = [&](int number) {
        return number == givenSerial_ ||
               (number != serial &&
                std::ranges::find(nextPages_, number, &std::pair<int, long>::first) !=
                    nextPages_.end());
    };
    int given = serial;
    while (renumbers_ && taken(given)) {
        given = static_cast<int>(static_cast<unsigned>(given) + 1);
    }
    renumbered_.reset();
    if (given != serial) {
        renumbered_.emplace(serial, given);
    }
    givenSerial_ = given;
    // Of one codec, whatever its mapping.
    if (codec_ == nullptr) {
        codec_ = codec;
    } else if (codec->open != codec_->open) {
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
