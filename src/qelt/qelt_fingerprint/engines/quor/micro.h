// The nano and micro front ends: they thin a stream's sub-fingerprints out in time and in bits, to
// 8-bit or 16-bit values. Both use one kind of context.
#pragma once

#include <cstdint>

#include "qelt/qelt_fingerprint/engines/quor/chunk_lists.h"
#include "qelt/qelt_fingerprint/engines/quor/engine.h"

namespace zpsdk::quor {

// See QuorEngineConfig. The silence fill must be the pattern.
struct QuorMicroConfig {
    std::uint32_t quality = 0;
    SilenceFill silence_fill = SilenceFill::pattern;
    std::uint32_t sample_rate = 0;
    SampleCoding sample_format = SampleCoding::unknown;
    std::uint32_t channels = 0;
    std::uint32_t subsample_shift = 0;  // a value every 2^shift hops: nano 2 or 3, micro 1 or 2
};

struct MicroResult {
    QuorValuesHeader header;
    HostBytes values;  // little-endian, and each XORed with the one before
};

struct MicroContext;

void quor_micro_destroy(MicroContext* context);

using MicroPtr = Owned<MicroContext, quor_micro_destroy>;

MicroPtr quor_nano_create(const QuorMicroConfig& config);
MicroPtr quor_micro_create(const QuorMicroConfig& config);

// False if a sub-fingerprint was lost for lack of memory. The audio is all taken even then.
[[nodiscard]] bool quor_nano_write(MicroContext& context, ByteSpan data);
[[nodiscard]] bool quor_micro_write(MicroContext& context, ByteSpan data);

void quor_nano_reset(MicroContext& context);
void quor_micro_reset(MicroContext& context);

// These make the result of all that was collected, in place of any earlier one. More audio may
// follow. They throw std::bad_alloc.
void quor_nano_finish(MicroContext& context);
void quor_micro_finish(MicroContext& context);

const MicroResult& quor_micro_get_result(const MicroContext& context);

}  // namespace zpsdk::quor
