/*
 * Keeps a descriptor's unread bytes in one buffer: fetch appends to it, peek shows its front
 * without using it up, and read hands bytes out while moving next_ and position_ together.
 * Skipping goes through read, so position_ counts skipped bytes too. Looking far ahead in a
 * regular file bypasses the buffer with pread, which leaves the descriptor's own offset alone.
 */
#include "input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace example {
namespace {

// What a read from the descriptor asks for: a pipe gives less as soon as that is what it holds.
constexpr std::size_t kChunkBytes = 64 * 1024;

}  // namespace

Input::Input(int descriptor) : descriptor_(descriptor) {
    struct stat status {};
    // Seeking by 0 only asks where the descriptor stands, and fails on a pipe, which leaves size_
    // empty. A file of 1000 bytes handed over at offset 100 gets start_ 100 and size_ 900.
    if (const off_t start = lseek(descriptor, 0, SEEK_CUR);
        start >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        start_ = start;
        size_ = status.st_size - start;
    }
}

std::size_t Input::readAt(std::int64_t offset, std::span<unsigned char> bytes) const {
    // Offsets count from start_, and those before position_ are refused, as on a pipe.
    if (!size_ || offset < position_ || offset >= *size_) {
        return 0;
    }
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t more = pread(descriptor_, bytes.data() + got, bytes.size() - got,
                                   static_cast<off_t>(start_ + offset) + static_cast<off_t>(got));
        if (more < 0 && errno == EINTR) {
            continue;
        }
        if (more <= 0) {
            break;
        }
        got += static_cast<std::size_t>(more);
    }
    return got;
}

bool Input::fetch() {
    if (ended_) {
        return false;
    }
    // The bytes already read are let go, so that a decoder that peeks as it reads holds no more
    // than it looks at.
    ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(next_));
    // Erasing and resizing move the bytes, so a span from an earlier peek is no longer valid after
    // a fetch.
    next_ = 0;
    const std::size_t held = ahead_.size();
    ahead_.resize(held + kChunkBytes);
    ssize_t got = 0;
    do {
        got = ::read(descriptor_, ahead_.data() + held, kChunkBytes);
    } while (got < 0 && errno == EINTR);
    ahead_.resize(held + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got <= 0) {
        // An error ends the input for good, just as its end does; only error_ tells them apart.
        ended_ = true;
        error_ = got < 0 ? errno : 0;
    }
    return got > 0;
}

std::span<const unsigned char> Input::peek(std::size_t size) {
    while (ahead_.size() - next_ < size && fetch()) {
    }
    return std::span(ahead_).subspan(next_, std::min(size, ahead_.size() - next_));
}

std::size_t Input::read(std::span<unsigned char> bytes) {
    if (next_ == ahead_.size() && !fetch()) {
        return 0;
    }
    const std::size_t size = std::min(bytes.size(), ahead_.size() - next_);
    std::copy_n(ahead_.begin() + static_cast<std::ptrdiff_t>(next_), size, bytes.begin());
    next_ += size;
    position_ += static_cast<std::int64_t>(size);
    return size;
}

void Input::skip(std::size_t size) {
    std::vector<unsigned char> bytes(std::min(size, kChunkBytes));
    for (std::size_t left = size; left > 0;) {
        const std::size_t got = read(std::span(bytes).first(std::min(left, bytes.size())));
        if (got == 0) {
            return;
        }
        left -= got;
    }
}

}  // namespace example
