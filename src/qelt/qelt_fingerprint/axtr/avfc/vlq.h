// The variable-length quantity: a number below 2^31 in groups of seven bits, the most significant
// first, with the high bit set on every byte but the last. A larger number throws
// FeatureObjException.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"

std::size_t vlqSize(std::uint64_t value);

// Both write the shortest form and return its size.
std::size_t encodeVlq(avfc::ByteWriter& out, std::uint64_t value);
std::size_t writeVlq(std::ostream& out, std::uint64_t value);

std::uint32_t readVlq(avfc::ByteReader& in);
