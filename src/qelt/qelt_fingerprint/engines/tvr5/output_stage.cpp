#include "qelt/qelt_fingerprint/engines/tvr5/output_stage.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string_view>

namespace zpsdk::tvr5 {
namespace {

// Every reader of stored output knows these two, so they can never change.
constexpr std::uint8_t kStartValue = 0x5a;
constexpr std::string_view kOutputText = "TVR5 timbre rhythm harmony tempo.";
static_assert(kOutputText.size() == 33);

static_assert(std::endian::native == std::endian::little,
              "records are stored as they lie in memory");

// Of the value cut to a 64-bit integer, or 0 if there is no such integer.
std::uint8_t lowByte(float value) {
    return std::abs(value) < 0x1p63F ? static_cast<std::uint8_t>(static_cast<std::int64_t>(value))
                                     : 0;
}

void scramble(const Record& record, char character, std::span<std::uint8_t> out) {
    const auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(Record)>>(record);
    std::uint8_t running = kStartValue;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        out[k] = bytes[k] ^ running;
        running = static_cast<std::uint8_t>(running + k);
    }
    std::ranges::fill(out.subspan(bytes.size()), 0);
    out.back() = static_cast<std::uint8_t>(character) ^ lowByte(record.tempo.pair.lowerBpm);
}

}  // namespace

void tvr5_scramble_output(const RecordList& records, std::span<std::uint8_t> buffer) {
    const std::size_t count = std::min(records.size(), buffer.size() / kOutputRecordBytes);
    for (std::size_t i = 0; i < count; ++i) {
        scramble(records[i], kOutputText[i % kOutputText.size()],
                 buffer.subspan(i * kOutputRecordBytes, kOutputRecordBytes));
    }
}

}  // namespace zpsdk::tvr5
