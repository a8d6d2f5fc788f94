#include "ogg_pages.h"

#include <algorithm>
#include <array>
#include <new>

namespace example {
namespace {

// A page header: 27 bytes, of which the last counts the lacing values that follow.
constexpr std::size_t kPageHeaderBytes = 27;
constexpr std::size_t kMostSegments = 255;

}  // namespace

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
    return !damaged_ && ended_ ? Failure::none : Failure::damage;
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
            continue;
        }
        // A page after bytes that were no page, a page out of sequence, or a stream that begins
        // before the last one has ended, tells of a loss; bytes after the last stream's end tell
        // of none.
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

bool OggDecoder::stopsAt(long got) {
    if (got < 0 || input_.damaged()) {
        failure_ = Failure::damage;
        return true;
    }
    if (got == 0) {
        failure_ = input_.finish();
        return true;
    }
    return false;
}

bool beginsOggStream(Input& input, std::string_view id) {
    const auto page = input.peek(kPageHeaderBytes + kMostSegments + id.size());
    if (page.size() < kPageHeaderBytes || !begins(page, "OggS")) {
        return false;
    }
    const auto packet = page.subspan(std::min(page.size(), kPageHeaderBytes + page[26]));
    return begins(packet, id);
}

}  // namespace example
