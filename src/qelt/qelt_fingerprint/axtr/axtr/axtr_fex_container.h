// The FEX container: named features, each with a text of parameters and its frames. See
// docs/formats/fex.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_feature_chunk.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_result.h"

namespace axtr {

struct CFexFeature {
    std::string parameters;
    std::vector<CFeatureChunk> chunks;
};

class CFexContainer {
public:
    // alreadyPresent when the name is taken.
    EAXtrResult addFeature(const std::string& name, const std::string& parameters);

    // notPresent for an unknown name.
    EAXtrResult addChunk(const std::string& name, const void* data, std::size_t bytesPerRow,
                         std::size_t rows);

    // Makes the bytes that getData() gives, in place of any earlier ones. outOfMemory when there is
    // no room for them.
    EAXtrResult serialize();

    void clear() { *this = {}; }

    const void* getData() const { return data_.data(); }
    std::uint64_t getDataSize() const { return data_.size(); }

private:
    std::map<std::string, CFexFeature> features_;  // by name, the order in which they are written
    std::vector<std::uint8_t> data_;
};

}  // namespace axtr
