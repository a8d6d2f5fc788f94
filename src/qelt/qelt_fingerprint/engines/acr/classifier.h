// The ACR classifier: it labels a running stream as silence, noise, speech or music, and can look
// for changes of channel and of content. One thread at a time may use a classifier.
//
// Only creating one allocates. The functions here answer with a status and never throw; the stages
// behind them throw std::bad_alloc from their constructors and create functions.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/engines/acr/result.h"
#include "qelt/qelt_fingerprint/engines/acr/samples.h"
#include "qelt/qelt_memory.h"

namespace zpsdk::acr {

enum class AcrStatus {
    ok = 0,
    refused = 1,  // the settings or the size of a chunk, or a detector could not be set up
    nullArgument = 2,
    outOfMemory = 3,
    noFrame = 4,  // no error: the data was taken, but completed no frame
};

struct AcrSettings {
    std::uint32_t channels = 0;    // 1 or 2; only the low 16 bits are read
    std::uint32_t sampleRate = 0;  // one of kRateProfiles
    SampleCode sampleCode = SampleCode::float32;
    std::uint32_t bytesPerSecond = 0;
};

class AcrClassifier;

// Null on failure, and when `status` is null. Both detectors start switched off.
AcrClassifier* acr_create(const AcrSettings* settings, AcrStatus* status);

// Clears the pointer. Null is accepted in both places.
void acr_destroy(AcrClassifier** classifier);

// A detector counts time only while it is on.
AcrStatus acr_enable_channel_change(AcrClassifier* classifier, bool on);
AcrStatus acr_enable_content_change(AcrClassifier* classifier, bool on);

// The samples per channel from one frame to the next; 0 for null.
std::uint32_t acr_get_hop_size(const AcrClassifier* classifier);

// Takes at most one second of interleaved samples, at any address, and rewrites `result`. Bytes
// after the last whole sample of all channels are dropped.
AcrStatus acr_process(AcrClassifier* classifier, AcrResult* result, ByteSpan data);

struct ClassifierDelete {
    void operator()(AcrClassifier* classifier) const { acr_destroy(&classifier); }
};

using ClassifierPtr = std::unique_ptr<AcrClassifier, ClassifierDelete>;

}  // namespace zpsdk::acr
