// The prefix code for the bytes in which one sub-fingerprint differs from the next.
#pragma once

#include <array>
#include <cstdint>

namespace zpsdk::quor {

// The low `length` bits of `code`, sent least significant first.
struct QuorCode {
    std::uint16_t code;
    std::uint8_t length;
};

struct QuorCodeTable {
    std::uint32_t id;
    std::array<QuorCode, 256> codes;  // by the byte's value
};

// A complete code of 1 to 16 bits. The fewer bits a byte has set, the shorter its code.
const QuorCodeTable& quor_vlc_default_table();

}  // namespace zpsdk::quor
