// The CHR container: one chromagram of signed 16-bit values, and how it was computed. See
// docs/formats/chroma.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "qelt/qelt_fingerprint/axtr/axtr/axtr_feature_chunk.h"
#include "qelt/qelt_fingerprint/axtr/axtr/axtr_result.h"

namespace axtr {

struct ChromaParameters {
    float sampleRate = 0;           // Hz
    std::uint32_t hop = 0;          // samples
    std::uint32_t frameLength = 0;  // samples
    bool usePowerSpectrum = false;
    bool normalizeChroma = false;
    bool reservedFlag = false;
    std::uint32_t chromaDim = 0;  // values per frame
};

// addChunk() and serialize() give wrongState until the parameters are set.
class CChromaContainer {
public:
    // alreadyPresent the second time, and nothing changes.
    EAXtrResult setParams(const ChromaParameters& parameters);

    // unknownId unless a row is one frame.
    EAXtrResult addChunk(const void* data, std::size_t bytesPerRow, std::size_t rows);

    // Makes the bytes that getData() gives. unknownId when they are too many for the length field.
    EAXtrResult serialize();

    void clear() { *this = {}; }

    const void* getData() const { return data_.data(); }
    std::uint64_t getDataSize() const { return data_.size(); }

private:
    std::optional<ChromaParameters> parameters_;
    std::vector<CFeatureChunk> chunks_;
    std::vector<std::uint8_t> data_;
};

}  // namespace axtr
