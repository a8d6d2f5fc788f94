/*
 * Copies the text into a zero-filled buffer whose last byte stays the terminator.
 */
#include "qelt/qelt_fingerprint/audizzle/exceptions.h"

#include <string_view>

namespace audizzle {

ErrorWithMessage::ErrorWithMessage(const char* text) noexcept {
    std::string_view(text).copy(message_.data(), message_.size() - 1);
}

}  // namespace audizzle
