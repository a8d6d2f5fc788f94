// Codes a chain of 32-bit values: the first as it is, and each further one by its XOR with the one
// before, a byte at a time. Bits fill each output byte from the least significant upward.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "qelt/qelt_fingerprint/engines/quor/code_table.h"

namespace zpsdk::quor {

// Four codes of 16 bits.
constexpr std::size_t kMaxCodedBytesPerValue = 8;

struct QuorCoderState {
    const QuorCodeTable* table;
    std::optional<std::uint32_t> previous;  // none at the start of a chain
};

QuorCoderState quor_vlc_init_u32(const QuorCodeTable& table);

// Starts a new chain.
void quor_vlc_reset_u32(QuorCoderState& state);

// Continues the chain from `bitOffset` on, and returns the number of bits written. The bits before
// that stay. The rest of the byte in which the next bit would go is cleared, so `output` has room
// for that byte too.
std::size_t quor_vlc_encode_u32(QuorCoderState& state, std::span<const std::uint32_t> values,
                                std::span<std::uint8_t> output, std::size_t bitOffset);

}  // namespace zpsdk::quor
