// A growing text, for the formatter and the XML renderer.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "qelt/qelt_memory.h"

namespace zpsdk {

// Short texts need no allocation. Once an append finds no memory the builder has failed and takes
// nothing more, so a cut text can't pass for a whole one.
class TextBuilder {
public:
    void append(std::string_view text);
    void append(std::size_t count, char c);

    void fail() { failed_ = true; }
    [[nodiscard]] bool failed() const { return failed_; }

    // A NUL follows it.
    [[nodiscard]] std::string_view text() const {
        return {heap_ != nullptr ? heap_.get() : local_.data(), length_};
    }

    // The text in an allocation of its exact size, or null for lack of memory.
    HostText finish() &&;

private:
    static constexpr std::size_t kLocalSize = 268;

    // Where the caller is to write `count` more bytes, or null.
    char* extend(std::size_t count);
    bool moveToHeap(std::size_t capacity);

    std::array<char, kLocalSize> local_{};
    HostText heap_;
    std::size_t length_ = 0;
    std::size_t capacity_ = kLocalSize;
    bool failed_ = false;
};

}  // namespace zpsdk
