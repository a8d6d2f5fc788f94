// The parameter maps of a feature object and their form in its stream (docs/formats/auid.md).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "qelt/qelt_fingerprint/axtr/avfc/byte_stream.h"

namespace avfc {

template <typename Value>
using ParamMap = std::map<std::string, Value, std::less<>>;

}  // namespace avfc

// An empty map writes nothing. `version` is the stream's, and decides how a length is stored.
void writeStringParamMap(const avfc::ParamMap<std::string>& map, avfc::ByteWriter& out,
                         std::int16_t version);
void writeIntParamMap(const avfc::ParamMap<int>& map, avfc::ByteWriter& out, std::int16_t version);

// Replaces the entries of the map. False, with nothing read, when the next map is of another type.
bool readStringParamMap(avfc::ParamMap<std::string>& map, avfc::ByteReader& in,
                        std::int16_t version);
bool readIntParamMap(avfc::ParamMap<int>& map, avfc::ByteReader& in, std::int16_t version);
