// The form in which records leave the engine. See docs/formats/tvr5.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

#include "qelt/qelt_fingerprint/engines/tvr5/record.h"

namespace zpsdk::tvr5 {

constexpr std::size_t kOutputRecordBytes = 320;

// Grows by one record at a time, however long the stream is.
using RecordList = std::deque<Record>;

// Writes as many of the first records as fit the buffer whole.
void tvr5_scramble_output(const RecordList& records, std::span<std::uint8_t> buffer);

}  // namespace zpsdk::tvr5
