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
#include <type_traits>

#include "qelt/qelt_log.h"

namespace zpsdk {

// Carries a result out to the nearest catchingFailures().
struct Failure {
    ResultCode code;
};

inline void require(bool condition, ResultCode otherwise) {
    if (!condition) {
        throw Failure{otherwise};
    }
}

inline void requireOk(ResultCode code) {
    require(code == kOk, code);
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
template <typename Work>
ResultCode outcomeOf(Package package, Work&& work) {
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            work();
            return kOk;
        } else {
            return work();
        }
    } catch (const Failure& failure) {
        return failure.code;
    } catch (const std::bad_alloc&) {
        return errorCode(package, Reason::outOfMemory);
    } catch (const std::length_error&) {
        return errorCode(package, Reason::outOfMemory);
    } catch (...) {
        return errorCode(package, Reason::internalFailure);
    }
}

// The same, and an error is logged.
template <typename Work>
ResultCode catchingFailures(const LogSource& source, Work&& work,
                            std::uint32_t line = __builtin_LINE()) {
    return report(source, outcomeOf(source.package, work), line);
}

// Checks a handle that begins with its type's magic number.
template <typename Handle>
void requireHandle(const Handle* handle, Package package, Reason badMagic = Reason::wrongHandle) {
    require(handle != nullptr, errorCode(package, Reason::invalidArgument));
    require(handle->magic == Handle::kMagic, errorCode(package, badMagic));
}

}  // namespace zpsdk
