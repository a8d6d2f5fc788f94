// Base64 without line breaks. There is no decoder.
#pragma once

#include <cstdint>

#include "qelt/qelt_memory.h"
#include "qelt/qelt_result.h"

namespace zpsdk {

// The standard alphabet, with padding. `data` must not be empty. The length counts any NUL.
ResultCode qelt_base64_encode(ByteSpan data, char** outText, std::uint64_t* outLength, bool addNul);

// `replacements` is null, or the two characters that stand for '+' and '/'.
ResultCode qelt_base64_encode_ex(ByteSpan data, char** outText, std::uint64_t* outLength,
                                 bool addNul, bool pad, const char* replacements);

// An upper bound, not the exact size.
ResultCode qelt_base64_encoded_size(std::uint64_t length, std::uint64_t* outSize, bool addNul);

ResultCode qelt_base64_free(char* text);

}  // namespace zpsdk
