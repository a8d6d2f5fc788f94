// What the hash table, the vector, the string map and the output buffer have in common.
#pragma once

#include <cstdint>

#include "qelt/qelt_guard.h"
#include "qelt/qelt_memory.h"
#include "qelt/qelt_modules.h"

namespace zpsdk {

// The flag with which a container guards itself with a lock.
constexpr std::uint32_t kContainerLocked = 0x01;

namespace containers {

constexpr ResultCode kInvalidArgument = errorCode(Package::containers, Reason::invalidArgument);

// A lock that can't be made counts as the container's own lack of memory.
inline void requireLock(ResultCode created) {
    require(created == kOk, errorCode(Package::containers, Reason::outOfMemory));
}

// Makes a container and lets `setUp` fill it in. Refused, without a log line, while the containers
// module is down.
template <typename Container, typename SetUp>
ResultCode create(const LogSource& source, Container** out, SetUp setUp) {
    if (qelt_datatypes_is_initialized() == 0) {
        return source.error(Reason::notInitialized);
    }
    return catchingFailures(source, [&] {
        require(out != nullptr, kInvalidArgument);
        auto container = makeHost<Container>();
        setUp(*container);
        *out = container.release();
    });
}

// Null is accepted. `empty` releases what the container holds for its user.
template <typename Container>
ResultCode destroy(const LogSource& source, Container* container, Reason badMagic,
                   ResultCode (*empty)(Container*) = nullptr) {
    if (container == nullptr) {
        return kOk;
    }
    return catchingFailures(source, [&] {
        requireHandle(container, source.package, badMagic);
        requireOk(empty != nullptr ? empty(container) : kOk);
        deleteHost(container);
    });
}

}  // namespace containers
}  // namespace zpsdk
