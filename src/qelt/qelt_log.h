// Lines for the host's log callback.
#pragma once

#include <cstdint>

#include "qelt/qelt_result.h"
#include "zpsdk/manager.h"

namespace zpsdk {

// The name under which a source file logs, and the package of the codes it raises itself.
struct LogSource {
    const char* name;
    Package package;

    [[nodiscard]] constexpr ResultCode error(Reason reason) const {
        return errorCode(package, reason);
    }
};

inline bool logEnabled(Package package, std::uint32_t category) {
    return zpsdk_manager_log_callback != nullptr &&
           (zpsdk_manager_log_flags[static_cast<std::uint8_t>(package)] & category) != 0;
}

// Whether this thread is in the log callback. The lines of the calls that the callback makes into
// the module are left out, so that a callback that answers a line with a call that writes one, such
// as a shutdown on an error, can't go on forever.
inline thread_local bool inLogCallback = false;

// Writes a line if the package of `code` has the category switched on.
template <typename... Arguments>
void logLine(std::uint32_t line, const char* source, std::uint32_t category, ResultCode code,
             const char* format, Arguments... arguments) {
    if (logEnabled(packageOf(code), category) && !inLogCallback) {
        inLogCallback = true;
        zpsdk_manager_log_callback(line, source, category, code, format, arguments...);
        inLogCallback = false;
    }
}

// Logs `code` if it is an error, and returns it.
inline ResultCode report(const LogSource& source, ResultCode code,
                         std::uint32_t line = __builtin_LINE()) {
    if (isError(code)) {
        logLine(line, source.name, ZPSDK_LOG_ERROR, code, nullptr);
    }
    return code;
}

inline ResultCode report(const LogSource& source, Reason reason,
                         std::uint32_t line = __builtin_LINE()) {
    return report(source, source.error(reason), line);
}

}  // namespace zpsdk
