// From blocks of mono samples at the analysis rate to records. Call it under a FloatModeGuard.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "qelt/qelt_fingerprint/engines/tvr5/band_cepstrum.h"
#include "qelt/qelt_fingerprint/engines/tvr5/chroma.h"
#include "qelt/qelt_fingerprint/engines/tvr5/onset_events.h"
#include "qelt/qelt_fingerprint/engines/tvr5/tempo.h"

namespace zpsdk::tvr5 {

// Too big for the stack. Making one can throw std::bad_alloc, and nothing allocates after that.
struct AnalysisState {
    std::uint64_t hopCount = 0;
    float gainEnvelope = 1;
    std::array<float, kWindowSamples> window{};

    CepstrumState cepstrum;
    ChromaState chroma;
    TempoState tempo;
    EventState events;

    RealFft<kWindowSamples> hopFft;
    RealFft<kSpanHops> spanFft;
};

// Brings the recent peak, which `envelope` follows, close to full scale with a gain of at most 10.
Block tvr5_gain_control(const Block& block, float& envelope);

// Every block is one hop. Hop 384 and every 64th after it give a record.
std::optional<Record> tvr5_process_block(AnalysisState& state, const Block& block);

}  // namespace zpsdk::tvr5
