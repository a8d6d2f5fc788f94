// The two places from which a feature object gets its quantisers: a stored quant block
// (docs/formats/auid.md) and its feature id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"
#include "qelt/qelt_fingerprint/axtr/avfc/quant_module.h"

namespace avfc {

using QuantModulePtr = std::unique_ptr<CQuantModule<float>>;

// The bytes of the block at the reader's position, going by its length field alone.
std::span<const std::uint8_t> takeQuantBlock(ByteReader& in);

// Throws FeatureObjException for a block that contradicts itself or the column count, or whose
// records make no quantiser. Those without columns are checked and left out of the module.
QuantModulePtr quantizersFromBlock(std::span<const std::uint8_t> block, std::uint32_t cols);

// The same checks, save the column count.
void checkQuantBlock(std::span<const std::uint8_t> block);

// What the quantisers throw, an integer or a text, becomes a format error: caused by stored bytes,
// it means that the stream is malformed.
template <typename Action>
decltype(auto) catchingQuantizerFailures(Action action) {
    try {
        return action();
    } catch (int) {
        throwFormatError();
    } catch (const std::string&) {
        throwFormatError();
    }
}

// Null unless the id implies quantisers and they cover at least one column.
QuantModulePtr quantizersFromId(std::uint16_t id, std::uint32_t cols, bool zeroFlag);

}  // namespace avfc
