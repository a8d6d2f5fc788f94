#include "qelt/qelt_text_builder.h"

#include <utility>

namespace zpsdk {

void TextBuilder::append(std::string_view text) {
    if (char* to = extend(text.size())) {
        zpsdk_manager_memcpy(to, text.data(), text.size());
    }
}

void TextBuilder::append(std::size_t count, char c) {
    if (char* to = extend(count)) {
        zpsdk_manager_memset(to, c, count);
    }
}

HostText TextBuilder::finish() && {
    return !failed_ && moveToHeap(length_ + 1) ? std::move(heap_) : nullptr;
}

char* TextBuilder::extend(std::size_t count) {
    const std::size_t needed = length_ + count + 1;
    failed_ = failed_ || (needed > capacity_ && !moveToHeap(2 * needed));
    if (failed_) {
        return nullptr;
    }
    char* end = (heap_ != nullptr ? heap_.get() : local_.data()) + length_;
    end[count] = '\0';
    length_ += count;
    return end;
}

bool TextBuilder::moveToHeap(std::size_t capacity) {
    void* memory =
        heap_ != nullptr ? hostReallocate(heap_.get(), capacity) : hostAllocate(capacity);
    if (memory == nullptr) {
        return false;
    }
    // An earlier heap block is now the host's again, and its text has come along.
    if (heap_.release() == nullptr) {
        zpsdk_manager_memcpy(memory, local_.data(), length_ + 1);
    }
    heap_.reset(static_cast<char*>(memory));
    capacity_ = capacity;
    return true;
}

}  // namespace zpsdk
