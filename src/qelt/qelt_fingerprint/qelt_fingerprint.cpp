/*
 * Starts and stops the framework through one Lifecycle over a list of services, describes the
 * algorithm records that have a name, and opens sessions on a record found by its internal id.
 * Starting the algorithms sets the count that the count and info calls read, and stopping them
 * clears it. Both ways of opening a session share one helper for the checks and the lookup, and
 * differ in the callback that opens it.
 */
#include "qelt/qelt_fingerprint/qelt_fingerprint.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/ipp.h"
#include "qelt/qelt_fingerprint/algorithm_table.h"
#include "qelt/qelt_guard.h"
#include "qelt/qelt_modules.h"
#include "qelt/qelt_string.h"

namespace zpsdk {
namespace {

std::atomic<std::uint32_t> usableCount;

bool hasName(const AlgorithmInterface& record) {
    return !qelt_string_is_empty(record.get_name());
}

ResultCode chooseCpuPath() {
    platform::ippStaticInit();
    return kOk;
}

ResultCode startAlgorithms() {
    for (const AlgorithmInterface* record : algorithmTable()) {
        // The init slot comes first in the condition, so it runs for records without a name as
        // well. An empty slot gives kUnsupported, and its record isn't counted.
        if (callSlot(record->init) == kOk && hasName(*record)) {
            ++usableCount;
        }
    }
    // A failed init costs that one record its place in the count, and the framework still starts.
    return kOk;
}

ResultCode stopAlgorithms() {
    for (const AlgorithmInterface* record : algorithmTable()) {
        // Called for every record, including those whose init failed, and the codes are dropped so
        // that one failure doesn't keep the rest from shutting down.
        callSlot(record->shutdown);
    }
    usableCount = 0;
    return kOk;
}

// The algorithms come last because their init slots may hold services, and holdServices counts on
// those having been started already.
constexpr std::array kServices{
    Service{chooseCpuPath, [] { return kOk; }},
    kHostService,
    kThreadService,
    kStringService,
    kTimeService,
    kDatatypesService,
    kXmlService,
    kCompressionService,
    kUtilsService,
    Service{startAlgorithms, stopAlgorithms},
};

constinit Lifecycle framework{kFrameworkSource.name, kServices};

const AlgorithmInterface* namedRecordAt(std::uint32_t index) {
    for (const AlgorithmInterface* record : algorithmTable()) {
        // The index goes down at named records only. With records named, unnamed, named, index 1
        // drops to 0 at the first, passes the second unchanged and matches the third.
        if (hasName(*record) && index-- == 0) {
            return record;
        }
    }
    return nullptr;
}

template <typename Open>
ResultCode createSession(std::uint32_t internalId, FingerprintSession** outSession, Open open) {
    return catchingFailures(kFrameworkSource, [&] {
        // Must precede the store of null below, which makes `*outSession` null for every later
        // failure. Ownership leaves the smart pointer after `open` has returned, so a throw in it
        // leaves nothing behind in the output.
        require(outSession != nullptr, kInvalidArgument);
        *outSession = nullptr;
        require(internalId != 0, kInvalidArgument);
        const auto records = algorithmTable();
        const auto found = std::ranges::find(records, internalId, &AlgorithmInterface::id);
        require(found != records.end(), kNoAlgorithm);
        *outSession = open(**found).release();
    });
}

}  // namespace

ResultCode qelt_fingerprint_initialize() {
    return framework.initialize();
}

ResultCode qelt_fingerprint_shutdown() {
    return framework.shutdown();
}

ResultCode qelt_fingerprint_alg_count(std::uint32_t* outCount) {
    if (outCount == nullptr) {
        return report(kFrameworkSource, kInvalidArgument);
    }
    *outCount = usableCount;
    return kOk;
}

ResultCode qelt_fingerprint_alg_info(std::uint32_t index, std::uint32_t* outInternalId,
                                     AlgorithmKind* outKind, const char** outName,
                                     const char** outVersion, const char** outCodeName) {
    // While the framework is down the count is 0, so every index is past the end and the table
    // isn't searched.
    const AlgorithmInterface* record = index < usableCount ? namedRecordAt(index) : nullptr;
    if (record == nullptr) {
        // Returned without a report, unlike the null argument above, since a caller that walks the
        // indexes from 0 ends this way.
        return kPastTheEnd;
    }
    setOptional(outInternalId, record->id);
    setOptional(outKind, record->kind);
    setOptional(outName, record->get_name());
    setOptional(outVersion, record->get_version());
    setOptional(outCodeName, qelt_fingerprint_code_name(record->id));
    return kOk;
}

ResultCode qelt_fingerprint_create(std::uint32_t internalId, const AudioFormat& audio,
                                   std::uint32_t flags, const BlockReceiver& receiver,
                                   FingerprintSession** outSession) {
    return createSession(internalId, outSession, [&](const AlgorithmInterface& record) {
        return openPcmSession(record, audio, flags, receiver);
    });
}

ResultCode qelt_fingerprint_create_frames(std::uint32_t internalId, const FrameFormat& format,
                                          const BlockReceiver& receiver,
                                          FingerprintSession** outSession) {
    return createSession(internalId, outSession, [&](const AlgorithmInterface& record) {
        return openFrameSession(record, format, receiver);
    });
}

}  // namespace zpsdk
