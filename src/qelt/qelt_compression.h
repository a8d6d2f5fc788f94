// The "zp-zip" block: the uncompressed size in eight hexadecimal digits, then a zlib stream.
// Both functions are refused while the compression module is down.
#pragma once

#include <cstdint>

#include "qelt/qelt_memory.h"
#include "qelt/qelt_result.h"

namespace zpsdk {

// The one type there is. Its case doesn't matter.
constexpr const char* kZipCompression = "zp-zip";

// `data` holds at least one byte and less than 4 GiB.
ResultCode qelt_compression_compress(const char* type, ByteSpan data, std::uint8_t** outBlock,
                                     std::uint64_t* outSize);

ResultCode qelt_compression_free(std::uint8_t* block);

using CompressedBlock = Owned<std::uint8_t, qelt_compression_free>;

}  // namespace zpsdk
