// The log settings, and each thread's last error.
#include <span>
#include <string_view>

#include "services.h"

namespace {

thread_local zpsdk_error_info lastError;

// Null becomes an empty text, and a long one is cut to leave room for the terminator: 16 chars
// hold 15 of text. `to` must not be empty.
void copyText(std::span<char> to, const char* from) {
    const std::string_view text = from != nullptr ? from : "";
    to[text.copy(to.data(), to.size() - 1)] = '\0';
}

}  // namespace

LogFlagTable zpsdk_manager_log_flags;
LogCallback zpsdk_manager_log_callback;

void zpsdk_manager_set_error(zpsdk_result result, zpsdk_result raw_result, const char* function,
                             const char* message) {
    lastError.result = result;
    lastError.raw_result = raw_result;
    copyText(lastError.function, function);
    copyText(lastError.message, message);
}

// The pointer is to the calling thread's own record, which its next error overwrites and which
// ends with the thread.
const zpsdk_error_info* zpsdk_host_last_error() {
    return &lastError;
}

constinit const ErrorInfoInterface host::kErrorInfo{
    .release_interface = [](const ErrorInfoInterface*) {},
    .set = zpsdk_manager_set_error,
};
