// Lines for the host's log callback.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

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

// While one lives on a thread, the lines that the thread writes are kept, and written in their
// order when it ends. The module holds back only the lines of a start or a stop while it holds its
// lifecycle lock, when no code of the application runs: a few, whose arguments are numbers and
// texts that outlive them, and none of a call that an allocator or a callback makes; beyond the
// first few, lines are lost.
class HeldLines {
public:
    HeldLines() : outer_(std::exchange(current, this)) {}
    ~HeldLines();
    HeldLines(const HeldLines&) = delete;
    HeldLines& operator=(const HeldLines&) = delete;

    // The one of this thread, or null.
    static inline thread_local HeldLines* current = nullptr;

    template <typename... Arguments>
    void keep(std::uint32_t line, const char* source, std::uint32_t category, ResultCode code,
              const char* format, Arguments... arguments) {
        using Kept = std::tuple<Arguments...>;
        static_assert((std::is_trivially_copyable_v<Arguments> && ...) &&
                      std::is_trivially_destructible_v<Kept> && sizeof(Kept) <= kArgumentBytes);
        if (count_ == lines_.size()) {
            return;
        }
        Line& kept = lines_[count_++];
        kept = {line, source, category, code, format, [](const Line& each) {
                    std::apply([&](auto... again) { each.write(again...); },
                               *std::launder(reinterpret_cast<const Kept*>(each.arguments)));
                }};
        ::new (static_cast<void*>(kept.arguments)) Kept(arguments...);
    }

private:
    static constexpr std::size_t kArgumentBytes = 64;

    struct Line {
        std::uint32_t line;
        const char* source;
        std::uint32_t category;
        ResultCode code;
        const char* format;
        void (*replay)(const Line& line);
        alignas(std::max_align_t) std::byte arguments[kArgumentBytes];

        template <typename... Arguments>
        void write(Arguments... again) const;
    };

    HeldLines* outer_;
    std::array<Line, 16> lines_{};
    std::size_t count_ = 0;
};

// Calls the host's log callback. Whatever it throws is dropped with the line, so that it neither
// leaves the module through the host's frames nor keeps the thread from logging again.
template <typename... Arguments>
void writeLine(std::uint32_t line, const char* source, std::uint32_t category, ResultCode code,
               const char* format, Arguments... arguments) {
    struct Marking {
        Marking() { inLogCallback = true; }
        ~Marking() { inLogCallback = false; }
        Marking(const Marking&) = delete;
        Marking& operator=(const Marking&) = delete;
    };
    const Marking marking;
    try {
        zpsdk_manager_log_callback(line, source, category, code, format, arguments...);
    } catch (...) {  // NOLINT(bugprone-empty-catch): the line is lost, the call goes on
    }
}

// Writes a line if the package of `code` has the category switched on.
template <typename... Arguments>
void logLine(std::uint32_t line, const char* source, std::uint32_t category, ResultCode code,
             const char* format, Arguments... arguments) {
    if (!logEnabled(packageOf(code), category) || inLogCallback) {
        return;
    }
    if (HeldLines::current != nullptr) {
        HeldLines::current->keep(line, source, category, code, format, arguments...);
    } else {
        writeLine(line, source, category, code, format, arguments...);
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

template <typename... Arguments>
void HeldLines::Line::write(Arguments... again) const {
    logLine(line, source, category, code, format, again...);
}

inline HeldLines::~HeldLines() {
    current = outer_;
    for (const Line& each : std::span(lines_).first(count_)) {
        each.replay(each);
    }
}

}  // namespace zpsdk
