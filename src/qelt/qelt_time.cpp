#include "qelt/qelt_time.h"

#include <algorithm>

#include "platform/clock.h"

namespace zpsdk {

std::uint64_t qelt_time_now_us() {
    return platform::systemTimeUs();
}

std::uint64_t microsecondsSince(std::uint64_t startUs) {
    return std::max(qelt_time_now_us(), startUs) - startUs;
}

PerformanceCounter::PerformanceCounter()
    : enabled_(logEnabled(Package::counters, ZPSDK_LOG_TRACE)),
      startUs_(enabled_ ? qelt_time_now_us() : 0) {}

void PerformanceCounter::log(const LogSource& source, const char* operation, std::uint64_t size,
                             ResultCode code, const char* text, std::uint32_t line) const {
    if (enabled_) {
        const unsigned long long elapsedUs = microsecondsSince(startUs_);
        logLine(line, source.name, ZPSDK_LOG_TRACE, areaCode(Package::counters),
                "%s|%10llu|%s|%u|0x%08X|%s", "CNT", elapsedUs, operation,
                static_cast<std::uint32_t>(size), code, text);
    }
}

}  // namespace zpsdk
