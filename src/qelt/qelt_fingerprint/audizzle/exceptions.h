// What the kit throws. The family is no relation of std::exception, and throwing allocates no text.
// Lack of memory for an array is a std::bad_alloc.
#pragma once

#include <array>
#include <cstdint>

namespace audizzle {

class ExceptionInterface {
public:
    virtual ~ExceptionInterface() = default;
    virtual const char* message() const noexcept = 0;
};

class ErrorWithMessage : public ExceptionInterface {
public:
    // Keeps the first 255 bytes.
    explicit ErrorWithMessage(const char* text) noexcept;

    const char* message() const noexcept override { return message_.data(); }

private:
    std::array<char, 256> message_{};
};

struct LogicError : ErrorWithMessage {
    using ErrorWithMessage::ErrorWithMessage;
};

struct DomainError : LogicError {
    using LogicError::LogicError;
};

struct InvalidArgument : LogicError {
    using LogicError::LogicError;
};

struct InplaceOperation : InvalidArgument {
    InplaceOperation() noexcept : InvalidArgument("cannot perform inplace operation") {}
};

struct LengthError : LogicError {
    using LogicError::LogicError;
};

struct RuntimeError : ErrorWithMessage {
    using ErrorWithMessage::ErrorWithMessage;
};

struct RangeError : RuntimeError {
    using RuntimeError::RuntimeError;
};

struct OverflowError : RuntimeError {
    using RuntimeError::RuntimeError;
};

struct UnderflowError : RuntimeError {
    using RuntimeError::RuntimeError;
};

struct ObjectStateError : ErrorWithMessage {
    using ErrorWithMessage::ErrorWithMessage;
};

// The feature modules take it for lack of memory. The kit itself never throws it.
struct MemoryAllocError : ErrorWithMessage {
    using ErrorWithMessage::ErrorWithMessage;
};

// A signal primitive failed.
class IPPError : public ErrorWithMessage {
public:
    IPPError(const char* text, std::int32_t status) noexcept
        : ErrorWithMessage(text), status_(status) {}

    std::int32_t status() const noexcept { return status_; }

private:
    std::int32_t status_;
};

}  // namespace audizzle
