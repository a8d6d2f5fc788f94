// Wall-clock time, and the log's performance counters.
#pragma once

#include <cstdint>

#include "qelt/qelt_log.h"

namespace zpsdk {

// Microseconds since 1970-01-01 00:00 UTC.
std::uint64_t qelt_time_now_us();

// 0 if the clock has been set back since then.
std::uint64_t microsecondsSince(std::uint64_t startUs);

// Times one operation for a "CNT" line. The clock is read only when those lines are switched on.
class PerformanceCounter {
public:
    PerformanceCounter();

    void log(const LogSource& source, const char* operation, std::uint64_t size, ResultCode code,
             const char* text, std::uint32_t line = __builtin_LINE()) const;

private:
    bool enabled_;
    std::uint64_t startUs_;
};

}  // namespace zpsdk
