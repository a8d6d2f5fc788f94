// What the sources behind ipp.h have in common: argument checks, and set-ups made for a status.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include "platform/float_mode.h"
#include "platform/ipp.h"

namespace platform {

template <typename... Spans>
IppStatus checkArrays(std::size_t length, Spans... arrays) {
    if (((arrays.size() != length) || ...)) {
        return kIppBadSize;
    }
    return length != 0 && ((arrays.data() == nullptr) || ...) ? kIppNullPointer : kIppOk;
}

// The tables of a set-up are computed in our floating-point mode, whatever the caller's is.
template <typename SetUp, typename... Arguments>
IppStatus allocateSetUp(SetUp*& setUp, Arguments... arguments) {
    try {
        const FloatModeGuard floatMode;
        setUp = std::make_unique<SetUp>(arguments...).release();
        return kIppOk;
    } catch (const std::bad_alloc&) {
        return kIppNoMemory;
    }
}

template <typename SetUp>
void freeSetUp(SetUp* setUp) {
    std::default_delete<SetUp>{}(setUp);
}

}  // namespace platform
