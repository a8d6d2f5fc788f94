// The two places from which a feature object gets its quantisers: a stored quant block
// (docs/formats/auid.md) and its feature id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"
#include "qelt/qelt_fingerprint/axtr/avfc/quant_module.h"

namespace avfc {

using QuantModulePtr = std::unique_ptr<CQuantModule<float>>;

// The bytes of the block at the reader's position, going by its length field alone.
std::span<const std::uint8_t> takeQuantBlock(ByteReader& in);

// Throws FeatureObjException for a block that contradicts itself or the column count, and passes on
// what the quantisers throw.
QuantModulePtr quantizersFromBlock(std::span<const std::uint8_t> block, std::uint32_t cols);

// The length of the block that describes these quantisers.
std::size_t quantBlockSize(const CQuantModule<float>& quantizers);

// Null unless the id implies quantisers and they cover at least one column.
QuantModulePtr quantizersFromId(std::uint16_t id, std::uint32_t cols, bool zeroFlag);

}  // namespace avfc
