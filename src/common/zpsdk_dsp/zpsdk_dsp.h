// What the stream functions need of the module's start-up.
#pragma once

#include <cstdint>

#include "qelt/qelt_log.h"
#include "zpsdk/dsp.h"

namespace zpsdk {

// What the host gave the module at its start-up.
struct HostLinks {
    void* module = nullptr;
    const HandleManagerInterface* handles = nullptr;
    const ErrorInfoInterface* errors = nullptr;
};

// The count of initialisations. It is read without the lock.
std::uint32_t zpsdk_dsp_is_initialized();

// Valid while that count is not 0.
const HostLinks& hostLinks();

// Which start-up of the module is the latest, counted from 1. It changes only while no call is
// counted that has seen the module up, so such a call reads the number of its own start-up.
std::uint32_t zpsdk_dsp_start_number();

// The first thing every export does.
inline void traceCall(const char* exportName) {
    logLine(0, "[api_trace]", ZPSDK_LOG_TRACE, areaCode(Package::dsp), exportName);
}

}  // namespace zpsdk
