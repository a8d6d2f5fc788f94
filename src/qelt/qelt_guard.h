// The boundary between code that throws and callers that expect a result code.
//
// Inside catchingFailures(), ownership is automatic and the first failure simply leaves:
//
//     return catchingFailures(kSource, [&] {
//         require(out != nullptr, kInvalidArgument);
//         requireOk(qelt_xml_set_attr(element, "TYPE", "BINARY"));
//     });
#pragma once

#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "qelt/qelt_log.h"

namespace zpsdk {

// Where a check is made, for the log line of its failure. As a default argument, here() is where
// the function was called.
struct Site {
    static constexpr Site here(const char* file = __builtin_FILE(),
                               std::uint32_t line = __builtin_LINE()) {
        return {file, line};
    }

    const char* file;
    std::uint32_t line;
};

// Carries a result out to the nearest catchingFailures(), with the place where it arose.
struct Failure {
    ResultCode code;
    Site site = Site::here();
};

inline void require(bool condition, ResultCode otherwise, Site site = Site::here()) {
    if (!condition) {
        throw Failure{otherwise, site};
    }
}

inline void requireOk(ResultCode code, Site site = Site::here()) {
    require(code == kOk, code, site);
}

// For a pointer that is null when there was no memory for it.
template <typename Pointer>
Pointer requireMemory(Pointer pointer) {
    if (pointer == nullptr) {
        throw std::bad_alloc();
    }
    return pointer;
}

// Runs `work`, which returns a code or nothing, and gives its outcome. No exception gets past.
// `arose`, when given, becomes the site of a Failure.
template <typename Work>
ResultCode outcomeOf(Package package, Work&& work, Site* arose = nullptr) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            work();
            return kOk;
        } else {
            return work();
        }
    } catch (const Failure& failure) {
        setOptional(arose, failure.site);
        return failure.code;
    } catch (const std::bad_alloc&) {
        return errorCode(package, Reason::outOfMemory);
    } catch (const std::length_error&) {
        return errorCode(package, Reason::outOfMemory);
    } catch (...) {
        return errorCode(package, Reason::internalFailure);
    }
}

// The line to log for a failure that arose at `arose` and was caught at `guard`. The log line
// names the guard's source, so a failure that arose in another file is logged at the guard.
inline std::uint32_t lineToLog(const Site& guard, const Site& arose) {
    return std::string_view(guard.file) == arose.file ? arose.line : guard.line;
}

// The same, and an error is logged, at the line where it arose.
template <typename Work>
ResultCode catchingFailures(const LogSource& source, Work&& work, Site site = Site::here()) {
    Site arose = site;
    const ResultCode code = outcomeOf(source.package, work, &arose);
    return report(source, code, lineToLog(site, arose));
}

// Checks a handle that begins with its type's magic number.
template <typename Handle>
void requireHandle(const Handle* handle, Package package, Reason badMagic = Reason::wrongHandle,
                   Site site = Site::here()) {
    require(handle != nullptr, errorCode(package, Reason::invalidArgument), site);
    require(handle->magic == Handle::kMagic, errorCode(package, badMagic), site);
}

}  // namespace zpsdk
