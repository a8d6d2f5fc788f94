/*
 * Packs codes of varying length into bytes. Each encode call sets up a BitWriter at the given bit
 * offset, feeds it either the raw first value or four table codes, and flushes the last partial
 * byte. The state carries just the previous value between calls, while the caller keeps the bit
 * offset.
 */
#include "qelt/qelt_fingerprint/engines/quor/word_coder.h"

namespace zpsdk::quor {
namespace {

class BitWriter {
public:
    // Loads the bits already written in the first byte, so that the next store keeps them.
    // `pending_` is computed from the two members before it and has to stay declared after them.
    BitWriter(std::span<std::uint8_t> output, std::size_t bitOffset)
        : output_(output),
          byte_(bitOffset / 8),
          pendingCount_(bitOffset % 8),
          pending_(output[byte_] & ((1U << pendingCount_) - 1)) {}

    // `bits` has none set above the lowest `count`.
    void put(std::uint32_t bits, std::size_t count) {
        pending_ |= std::uint64_t{bits} << pendingCount_;
        // At most 7 bits wait between calls, so 32 more fit easily in 64. With 5 waiting, adding
        // 12 writes two bytes and leaves 1.
        for (pendingCount_ += count; pendingCount_ >= 8; pendingCount_ -= 8) {
            output_[byte_++] = static_cast<std::uint8_t>(pending_);
            pending_ >>= 8;
        }
    }

    // Returns the offset of the next bit.
    std::size_t flush() {
        output_[byte_] = static_cast<std::uint8_t>(pending_);
        return 8 * byte_ + pendingCount_;
    }

private:
    std::span<std::uint8_t> output_;
    std::size_t byte_;
    std::size_t pendingCount_;
    std::uint64_t pending_;
};

}  // namespace

// The state keeps a pointer, so the table has to outlive it.
QuorCoderState quor_vlc_init_u32(const QuorCodeTable& table) {
    return {.table = &table};
}

void quor_vlc_reset_u32(QuorCoderState& state) {
    state.previous.reset();
}

std::size_t quor_vlc_encode_u32(QuorCoderState& state, std::span<const std::uint32_t> values,
                                std::span<std::uint8_t> output, std::size_t bitOffset) {
    // An empty call leaves `output` untouched, and the chain stays as it was.
    if (values.empty()) {
        return 0;
    }
    BitWriter writer(output, bitOffset);
    for (const std::uint32_t value : values) {
        if (state.previous) {
            const std::uint32_t changed = *state.previous ^ value;
            for (const unsigned shift : {0, 8, 16, 24}) {
                // The lowest byte goes first. From 0x12345678 to 0x12345679 the entries are 1, 0,
                // 0 and 0.
                const QuorCode& entry = state.table->codes[(changed >> shift) & 0xff];
                writer.put(entry.code, entry.length);
            }
        } else {
            writer.put(value, 32);
        }
        state.previous = value;
    }
    return writer.flush() - bitOffset;
}

}  // namespace zpsdk::quor
