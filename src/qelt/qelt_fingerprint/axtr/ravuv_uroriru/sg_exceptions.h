// What the graph, its listeners and the constructors of modules throw. None of it gets past the
// facade, which answers with the exception's code.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "qelt/qelt_fingerprint/axtr/ravuv_uroriru/sg_status.h"

namespace vovezove {

// A declaration is enough, since the exceptions only store and return the pointer.
class CModuleInterface;

// As a default argument, here() names the place of the call.
struct ThrowSite {
    const char* file;
    std::uint64_t line;

    // The builtins are default arguments, so they are evaluated where here() is called. As here()
    // is itself a default argument of the exception constructors, that place is the one where the
    // exception is made.
    static constexpr ThrowSite here(const char* path = __builtin_FILE(),
                                    std::uint64_t number = __builtin_LINE()) {
        return {path, number};
    }
};

// Keeps its own copy of the message, so the text passed in may be temporary. The pointer from
// what() is valid as long as the exception object lives.
class SG_BaseException : public std::exception {
public:
    SG_BaseException(std::string_view message, ESGStatus code, ThrowSite site = ThrowSite::here())
        : message_(message), code_(code), site_(site) {}

    const char* what() const noexcept override { return message_.c_str(); }
    virtual ESGStatus code() const noexcept { return code_; }
    virtual std::uint64_t line() const noexcept { return site_.line; }
    virtual const char* file() const noexcept { return site_.file; }

private:
    std::string message_;
    ESGStatus code_;
    ThrowSite site_;
};

// Adds no state; it exists so that a handler can catch this branch apart from SG_RuntimeError.
class SG_LogicError : public SG_BaseException {
public:
    using SG_BaseException::SG_BaseException;
};

class SG_RuntimeError : public SG_BaseException {
public:
    using SG_BaseException::SG_BaseException;
};

class SG_InvalidArgument : public SG_LogicError {
public:
    explicit SG_InvalidArgument(std::string_view message,
                                ESGStatus code = ESGStatus::invalidArgument,
                                ThrowSite site = ThrowSite::here())
        : SG_LogicError(message, code, site) {}
};

// The code is fixed to wrongState, which fromRavuvUroriruResult passes on as the extractor's
// wrongState.
class SG_ObjectStateError : public SG_LogicError {
public:
    explicit SG_ObjectStateError(std::string_view message, ThrowSite site = ThrowSite::here())
        : SG_LogicError(message, ESGStatus::wrongState, site) {}
};

// What an SG_SpecError objects to.
enum class SpecField : std::uint32_t {
    domain = 1,
    channelConfig = 4,
    length = 5,
    sampleRate = 6,
    moduleDomain = 8,
    windowType = 9,
    windowParameter = 10,
    modulePlacement = 16,
    unexpectedStream = 17,
    incompatibleStream = 18,
    missingRecord = 20,
};

// The field tells a handler which part of the specification was refused. The graph builder uses it
// to choose the error list's code for a window that can't be made.
class SG_SpecError : public SG_LogicError {
public:
    SG_SpecError(std::string_view message, ESGStatus code, SpecField fieldId,
                 ThrowSite site = ThrowSite::here())
        : SG_LogicError(message, code, site), fieldId_(fieldId) {}

    SpecField fieldId() const noexcept { return fieldId_; }

private:
    SpecField fieldId_;
};

// A module answered with a status other than success.
class SG_ModuleError : public SG_RuntimeError {
public:
    // Two codes travel along: code() gives moduleError, while moduleCode() gives what the module
    // itself answered. The graph builder records the second. The module pointer is not owned.
    SG_ModuleError(std::string_view message, ESGStatus moduleCode, CModuleInterface* module,
                   ThrowSite site = ThrowSite::here())
        : SG_RuntimeError(message, ESGStatus::moduleError, site),
          moduleCode_(moduleCode),
          module_(module) {}

    ESGStatus moduleCode() const noexcept { return moduleCode_; }
    CModuleInterface* module() const noexcept { return module_; }

private:
    ESGStatus moduleCode_;
    CModuleInterface* module_;
};

// Not a std::exception: whoever constructs a module catches it by name.
class CModuleConstructorError {
public:
    explicit CModuleConstructorError(ESGStatus code) : code_(code) {}
    CModuleConstructorError(const CModuleConstructorError&) = default;
    CModuleConstructorError& operator=(const CModuleConstructorError&) = default;
    // Virtual, as the class is a base that CInvalidSettings extends.
    virtual ~CModuleConstructorError() = default;

    // A fixed text, because this class stores only a code; CInvalidSettings overrides it with a
    // message of its own.
    virtual const char* what() const noexcept { return "module_constructor_error"; }
    ESGStatus code() const noexcept { return code_; }

private:
    ESGStatus code_;
};

// With the default code, fromModuleErrorCode yields invalidSetting.
class CInvalidSettings : public CModuleConstructorError {
public:
    explicit CInvalidSettings(std::string_view message, ESGStatus code = ESGStatus::invalidArgument)
        : CModuleConstructorError(code), message_(message) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace vovezove
