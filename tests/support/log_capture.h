// Collects the lines that are sent to the host's log callback.
#pragma once

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "zpsdk/manager.h"

namespace test {

// Switches the given categories on for every package while it lives. A line reads
// "<source> <category> <code in hexadecimal> <text>", with "-" for a source or text that is null;
// the source line that each names is kept beside it.
class LogCapture {
public:
    explicit LogCapture(std::uint32_t categories) {
        current_ = this;
        std::ranges::fill(zpsdk_manager_log_flags, categories);
        zpsdk_manager_log_callback = receive;
    }

    ~LogCapture() {
        zpsdk_manager_log_callback = nullptr;
        std::ranges::fill(zpsdk_manager_log_flags, 0);
    }

    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
    std::vector<std::uint32_t> sourceLines;

private:
    static void receive(std::uint32_t sourceLine, const char* source, std::uint32_t category,
                        zpsdk_result code, const char* format, ...) {
        std::array<char, 256> line{};
        const int used = std::snprintf(line.data(), line.size(), "%s %u %x ",
                                       source != nullptr ? source : "-", category, code);
        std::va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(&line.at(used), line.size() - used, format != nullptr ? format : "-",
                       arguments);
        va_end(arguments);
        current_->lines.emplace_back(line.data());
        current_->sourceLines.push_back(sourceLine);
    }

    static inline LogCapture* current_ = nullptr;
};

}  // namespace test
