// What the feature container library throws, apart from the matrices and the quantisers, which have
// their own ways (sptl_exception.h, quantizers.h).
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace avfc {

class MessageException : public std::exception {
public:
    explicit MessageException(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace avfc

class FeatureObjException : public avfc::MessageException {
public:
    explicit FeatureObjException(std::string_view text)
        : MessageException(std::string("CFeatureObject: ").append(text)) {}
};

class StandardException : public avfc::MessageException {
public:
    using MessageException::MessageException;
};

class AudioSignException : public std::exception {
public:
    // The message is a constant and is not copied.
    explicit AudioSignException(const char* message) : message_(message) {}

    const char* what() const noexcept override { return message_; }

private:
    const char* message_;
};
